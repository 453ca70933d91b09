#include "quality_fallback.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "settings_facts/bitrate_table.h"

namespace player {
namespace {

// Quality in hundredths, as the settings record holds it and the encoder accepts it.
constexpr int kLowestQuality = -10;
constexpr int kHighestQuality = 100;
constexpr int kLowestRecordBitrate = rorovidu::BitrateTable[1];
constexpr int kHighestRecordBitrate = rorovidu::BitrateTable.back();

class InfoScope {
 public:
  InfoScope() { vorbis_info_init(&info_); }
  ~InfoScope() { vorbis_info_clear(&info_); }
  InfoScope(const InfoScope&) = delete;
  InfoScope& operator=(const InfoScope&) = delete;
  vorbis_info* get() { return &info_; }

 private:
  vorbis_info info_;
};

// The encoder keeps the record's bitrate within the table's range and scales it from two
// channels to the input's; the same steps here ask the library the same question.
long NominalBitsPerSecond(int recordKbps, int channels) {
  const int kbps = recordKbps > 0
                       ? std::clamp(recordKbps, kLowestRecordBitrate, kHighestRecordBitrate)
                       : rorovidu::BitrateTable[rorovidu::kBitrateFallbackIndex];
  return static_cast<long>(std::int64_t{kbps} * channels / 2 * 1000);
}

bool ManagedFits(long nominal, int channels, long rate) {
  InfoScope info;
  return vorbis_encode_setup_managed(info.get(), channels, rate, -1, nominal, -1) == 0 &&
         vorbis_encode_setup_init(info.get()) == 0;
}

std::optional<long> SetUpNominal(int quality, int channels, long rate) {
  InfoScope info;
  if (vorbis_encode_setup_vbr(info.get(), channels, rate, static_cast<float>(quality) / 100.0f) !=
          0 ||
      vorbis_encode_setup_init(info.get()) != 0) {
    return std::nullopt;
  }
  return info.get()->bitrate_nominal;
}

// At rates above 50 kHz libvorbisenc encodes with its 44.1 kHz tuning and keeps no bitrate table
// of its own for them (it answers a negative nominal bitrate); the tuning's own figure is the
// nearest estimate it has, and the rates above the audible band add little to the stream.
constexpr long kTuningRate = 44100;

std::optional<long> QualityNominal(int quality, int channels, long rate) {
  std::optional<long> nominal = SetUpNominal(quality, channels, rate);
  if (nominal && *nominal <= 0)
    nominal = SetUpNominal(quality, channels, kTuningRate);
  return nominal;
}

}  // namespace

bool ManagedBitrateFits(const VorbisEncParam& settings, int channels, long rate) {
  return ManagedFits(NominalBitsPerSecond(settings.Bitrate, channels), channels, rate);
}

std::optional<QualityChoice> NearestQuality(const VorbisEncParam& settings, int channels,
                                            long rate) {
  const long wanted = NominalBitsPerSecond(settings.Bitrate, channels);
  std::optional<QualityChoice> best;
  for (int quality = kLowestQuality; quality <= kHighestQuality; ++quality) {
    const std::optional<long> nominal = QualityNominal(quality, channels, rate);
    if (!nominal || *nominal <= 0)
      continue;
    // Ties go to the lower quality: the setting asked for no more bits than that.
    if (!best || std::labs(*nominal - wanted) < std::labs(best->nominalBitrate - wanted))
      best = QualityChoice{quality, *nominal};
  }
  return best;
}

std::optional<BitrateRange> ManagedBitrateRange(int channels, long rate) {
  std::optional<BitrateRange> range;
  for (int kbps = kLowestRecordBitrate; kbps <= kHighestRecordBitrate; ++kbps) {
    if (!ManagedFits(NominalBitsPerSecond(kbps, channels), channels, rate))
      continue;
    if (!range)
      range = BitrateRange{kbps, kbps};
    range->highest = kbps;
  }
  return range;
}

}  // namespace player
