#include "status_text.h"

#include <cstdio>
#include <optional>

#include "outputs/file_stream.h"
#include "quality_fallback.h"
#include "settings_facts/format_quality.h"
#include "system/files.h"
#include "vss/result_codes.h"

namespace player {
namespace {

std::string Format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

std::string QualityText(int hundredths) {
  char text[rorovidu::kReadoutSize];
  rorovidu::FormatQuality(text, hundredths);
  return text;
}

// The identification header stores the channel count in one byte.
constexpr unsigned kMostVorbisChannels = 255;
// Hundredths: libvorbis refuses quality below -0.1 and takes anything above 1.0 as 1.0.
constexpr int kLowestQuality = -10;

struct FixedText {
  VssULong status;
  const char* text;
};

// Statuses that mean the host or the module broke the rules between them rather than anything
// about this file; they are shown with their number, for a report.
constexpr FixedText kInternalStatuses[] = {
    {VSS_ERR_NO_SUCH_CLASS, "the encoder module has no such encoder class"},
    {VSS_ERR_NO_INTERFACE, "the encoder does not offer the interface asked for"},
    {VSS_ERR_BAD_TAG, "the encoder refused its create record (wrong tag)"},
    {VSS_ERR_BAD_SIZE, "the encoder refused its create record (wrong size)"},
    {VSS_ERR_BAD_PARAM, "the encoder refused its source, output, settings or track information"},
    {VSS_ERR_NOT_CREATED, "the encoder was not set up before encoding"},
};

// libvorbis gives no reason for a refused set-up, so the advice names only causes these facts
// prove; a guess that points at the wrong setting costs the user more than no advice.
std::string SetupAdvice(const PassContext& context) {
  const unsigned rate = context.format.samplesPerSec;
  const unsigned channels = context.format.channels;
  if (channels > kMostVorbisChannels)
    return Format("; a Vorbis stream holds at most %u channels", kMostVorbisChannels);
  if (context.settings.Bitrate >= 0) {
    // The library tunes managed bitrate per rate and per bitrate for each channel, so where some
    // bitrates work at this rate they are the advice; elsewhere resampling to a rate it knows
    // well helps, unless the rate is the one the user resampled to.
    std::string other;
    if (std::optional<BitrateRange> range = ManagedBitrateRange(static_cast<int>(channels), rate))
      other = Format(", or a bitrate from %d to %d kbps", range->lowest, range->highest);
    else if (!context.resampled)
      other = ", or --resample 48000";
    return Format(
               "; managed bitrate has no tuning for %d kbps at %u Hz with %u %s: use quality "
               "mode (-q 0.40)",
               context.settings.Bitrate, rate, channels, channels == 1 ? "channel" : "channels") +
           other;
  }
  if (context.settings.Quality < kLowestQuality)
    return "; quality mode goes from -0.10 to 1.00";
  return "";
}

}  // namespace

std::string DescribeSampleFormat(const VSSWaveFormat& format) {
  std::string samples;
  if (format.formatTag == kWaveFormatPcm) {
    samples = Format("%u-bit integer PCM", static_cast<unsigned>(format.bitsPerSample));
  } else if (format.formatTag == kWaveFormatIeeeFloat) {
    samples = Format("%u-bit float", static_cast<unsigned>(format.bitsPerSample));
  } else {
    samples = Format("format tag 0x%04X with %u bits", static_cast<unsigned>(format.formatTag),
                     static_cast<unsigned>(format.bitsPerSample));
  }
  return format.channels == 0 ? "no channels (" + samples + ")" : samples;
}

std::string DescribeEncoding(const VSSWaveFormat& format, const VorbisEncParam& settings) {
  std::string text =
      Format("%u Hz, %u %s, ", static_cast<unsigned>(format.samplesPerSec),
             static_cast<unsigned>(format.channels), format.channels == 1 ? "channel" : "channels");
  if (settings.Bitrate < 0) {
    text += "quality " + QualityText(settings.Quality);
  } else {
    text += Format("%d kbps", settings.Bitrate);
    if (settings.Flags & (FlagBitrateLimit | FlagHardLimit)) {
      text += Format(" within %d-%d kbps", settings.MinBitrate, settings.MaxBitrate);
      if (settings.Flags & FlagHardLimit)
        text += " (hard limit)";
    }
  }
  if (settings.LpfCutoff > 0)
    text += Format(", low-pass %d Hz", settings.LpfCutoff);
  if (!(settings.Flags & FlagChannelCoupling))
    text += ", no channel coupling";
  return text;
}

std::string DescribeStatus(VssULong status, const PassContext& context) {
  if (status == kStatusStreamFailed || context.streamError != 0) {
    std::string text = "cannot write " + context.outputName;
    return context.streamError != 0 ? text + ": " + ErrorText(context.streamError) : text;
  }
  if (status == VSS_ERR_BAD_FORMAT) {
    return "unsupported sample format: " + DescribeSampleFormat(context.format);
  }
  if (status == VSS_ERR_ENCODER_SETUP) {
    return "the encoder refused these settings: " +
           DescribeEncoding(context.format, context.settings) + SetupAdvice(context);
  }
  for (const FixedText& entry : kInternalStatuses) {
    if (entry.status == status)
      return entry.text + Format(" (status 0x%04X)", static_cast<unsigned>(status));
  }
  return Format("the encoder failed with status 0x%08X", static_cast<unsigned>(status));
}

}  // namespace player
