// Every sample format and layout through both encoder classes and back through libvorbisfile.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/host_control.h"
#include "ogg_reading.h"
#include "settings/settings_path.h"
#include "support/encoder_object.h"
#include "support/memory_source.h"
#include "support/memory_stream.h"
#include "support/pcm_builder.h"
#include "support/temp_settings_folder.h"
#include "support/track_info_builder.h"
#include "vss/create_info.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace support {
// Names the format in test output instead of dumping its bytes.
void PrintTo(SampleFormat format, std::ostream* os);
}  // namespace support

namespace {

using support::SampleFormat;

constexpr std::uint32_t kRate = 44100;
// Not a multiple of the 1024-frame read, so the last read is a short one.
constexpr int kFrames = 44100;
// Quality 0.40 keeps these tones at about 30 dB and more; a fault in conversion, scaling,
// channel placement or alignment drops a channel to around 0 dB or below.
constexpr double kMinimumSnrDb = 20.0;
// The LFE channel keeps its 30 Hz tone at about 18 dB; any other channel in its place, or none,
// gives 0 dB or less.
constexpr double kMinimumLfeSnrDb = 10.0;
constexpr int kWaveLfe = 3;

// For each WAVE channel of the input, the Vorbis channel a player finds it in.
std::vector<int> VorbisPositions(int channels) {
  switch (channels) {
    case 6:
      return {0, 2, 1, 5, 3, 4};  // FL FR FC LFE BL BR -> FL FC FR BL BR LFE
    default: {
      std::vector<int> same(static_cast<std::size_t>(channels));
      for (int ch = 0; ch < channels; ++ch)
        same[static_cast<std::size_t>(ch)] = ch;
      return same;
    }
  }
}

// The tones, with the LFE channel of a 5.1 input moved down to 30 Hz: the library keeps only
// the lowest frequencies there, and coarsely, so the usual 1100 Hz tone would vanish altogether.
std::vector<double> TestSignal(int channels) {
  std::vector<double> samples = support::MakeTones(channels, kFrames, kRate);
  if (channels == 6) {
    for (int i = 0; i < kFrames; ++i)
      samples[static_cast<std::size_t>(i) * 6 + kWaveLfe] =
          0.5 * std::sin(2 * std::numbers::pi * 30.0 * i / kRate);
  }
  return samples;
}

double SnrDb(const std::vector<double>& interleaved, int channels, int channel,
             const std::vector<float>& decoded) {
  double signal = 0;
  double noise = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const double expected =
        interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    signal += expected * expected;
    noise += (expected - decoded[i]) * (expected - decoded[i]);
  }
  return 10 * std::log10(signal / std::max(noise, 1e-20));
}

const char* FormatName(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8:
      return "U8";
    case SampleFormat::S16:
      return "S16";
    case SampleFormat::S24:
      return "S24";
    case SampleFormat::S32:
      return "S32";
    case SampleFormat::F32:
      return "F32";
  }
  return "?";
}

}  // namespace

void support::PrintTo(SampleFormat format, std::ostream* os) {
  *os << FormatName(format);
}

namespace {

using RoundTripCase = std::tuple<SampleFormat, int, VssULong>;

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {
 protected:
  void SetUp() override {
    // Quality mode at 0.40, so the floor above holds whatever the defaults become.
    folder_.writeCfg("[aotuvEncoder]\nBitrate=-1\nQuality=40\n");
    rorovidu::BuildSettingsPath();
  }

  support::TempSettingsFolder folder_;
};

TEST_P(RoundTripTest, DecodesToTheInput) {
  const auto [format, channels, mode] = GetParam();
  const std::vector<double> tones = TestSignal(channels);
  support::MemorySource source(support::FormatOf(format, channels, kRate),
                               support::PackSamples(format, tones));
  support::MemoryStream stream;
  const support::TrackInfoRecord track = support::TrackInfoBuilder().title("Tone").build();

  support::EncoderObject encoder(mode);
  VSSEncoderCreateInfo info{kFourCC_VSSE,
                            sizeof(VSSEncoderCreateInfo),
                            0,
                            &source,
                            &stream,
                            nullptr,
                            track.get(),
                            nullptr,
                            0};
  ASSERT_EQ(encoder.Create(&info), VSS_OK);
  ASSERT_EQ(encoder.ProcessData(), VSS_OK);

  std::vector<std::uint8_t> ogg = stream.bytes();
  if (mode != 0) {
    const oggread::RiffHeader header = oggread::ReadRiffHeader(stream.bytes());
    EXPECT_EQ(header.riff, "RIFF");
    EXPECT_EQ(header.formatTag, 0x674F);
    EXPECT_EQ(header.channels, channels);
    EXPECT_EQ(header.rate, kRate);
    EXPECT_EQ(header.frames, static_cast<std::uint32_t>(kFrames));
    ogg = oggread::RiffOggData(stream.bytes());
  }
  const std::vector<oggread::PageInfo> pages = oggread::Pages(ogg);
  ASSERT_FALSE(pages.empty());
  EXPECT_TRUE(pages.back().eos);
  for (const auto& page : pages)
    EXPECT_EQ(page.serial, pages.front().serial);
  EXPECT_GE(pages.front().serial, 0);
  EXPECT_LE(pages.front().serial, 32767);

  const oggread::Decoded decoded = oggread::Decode(ogg);
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.serial, pages.front().serial);
  ASSERT_EQ(decoded.channels, channels);
  EXPECT_EQ(decoded.rate, static_cast<long>(kRate));
  EXPECT_EQ(decoded.comments,
            (std::vector<std::string>{
                "encoded by=Ogg Vorbis aoTuV Encoder for Sound Player Verinde", "title=Tone"}));

  const std::vector<int> positions = VorbisPositions(channels);
  for (int ch = 0; ch < channels; ++ch) {
    const auto& samples = decoded.samples[static_cast<std::size_t>(positions[ch])];
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(kFrames)) << "channel " << ch;
    const double floor = channels == 6 && ch == kWaveLfe ? kMinimumLfeSnrDb : kMinimumSnrDb;
    EXPECT_GT(SnrDb(tones, channels, ch, samples), floor) << "WAVE channel " << ch;
  }
}

std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info) {
  const auto& [format, channels, mode] = info.param;
  return std::string(FormatName(format)) + "_" + std::to_string(channels) + "ch_" +
         (mode == 0 ? "Plain" : "Riff");
}

INSTANTIATE_TEST_SUITE_P(FormatsLayoutsClasses, RoundTripTest,
                         ::testing::Combine(::testing::Values(SampleFormat::U8, SampleFormat::S16,
                                                              SampleFormat::S24, SampleFormat::S32,
                                                              SampleFormat::F32),
                                            ::testing::Values(1, 2, 6), ::testing::Values(0u, 2u)),
                         CaseName);

}  // namespace
