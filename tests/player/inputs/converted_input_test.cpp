/*
 * Checks the conversion step that can sit between an opened input and its reader, changing the
 * rate, folding the channels, or both. WavInput builds a WAV in memory from sample values between
 * -1 and 1, ConvertInput takes ownership of it, and ReadAll drains the result as floats. The sound
 * itself is measured by level and by zero crossings, so the tests don't depend on the converter's
 * exact output. Cases with nothing to convert, no rate, or too many channels cover the edges.
 */
#include "inputs/converted_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "formats/input_error.h"
#include "player/wav_bytes.h"
#include "support/pcm_builder.h"

namespace {

using playertest::Bytes;
using support::SampleFormat;

// The samples are interleaved, so their number should be a multiple of the channel count. The
// header is parsed before the bytes are moved into the input that is returned.
std::unique_ptr<player::PcmInput> WavInput(SampleFormat format, int channels, std::uint32_t rate,
                                           const std::vector<double>& samples) {
  const Bytes wav = playertest::SimpleWav(
      support::TagOf(format), static_cast<std::uint16_t>(channels), rate,
      static_cast<std::uint16_t>(support::BitsOf(format)), support::PackSamples(format, samples));
  auto bytes = std::make_unique<player::MemoryByteInput>(wav, true);
  player::WavLayout layout = player::ParseWavHeader(*bytes);
  return player::MakeWavInput(std::move(bytes), std::move(layout));
}

// Reads until a call delivers nothing. Read counts in bytes while the vectors count floats, hence
// the factor of four; this suits only inputs that deliver 32-bit floats.
std::vector<float> ReadAll(player::PcmInput& input) {
  std::vector<float> samples;
  std::vector<float> buffer(1000 * input.format().channels);
  for (std::size_t got; (got = input.Read(buffer.data(), buffer.size() * sizeof(float))) != 0;)
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + got / sizeof(float));
  return samples;
}

std::vector<double> Sine(double frequency, std::uint32_t rate, int frames, double level) {
  std::vector<double> samples;
  for (int i = 0; i < frames; ++i)
    samples.push_back(level * std::sin(2 * std::numbers::pi * frequency * i / rate));
  return samples;
}

TEST(ConvertedInput, ReadsEverySampleWidthAtItsLevel) {
  // Full scale is tried on the negative side only, because integer PCM has no value for +1.0: 16
  // bits end at 32767/32768.
  const std::vector<double> levels = {0.0, 0.5, -0.5, 0.25, -1.0};
  for (SampleFormat format : {SampleFormat::U8, SampleFormat::S16, SampleFormat::S24,
                              SampleFormat::S32, SampleFormat::F32}) {
    SCOPED_TRACE(support::BitsOf(format));
    // Pairs of equal samples, so the stereo fold gives each level back.
    std::vector<double> stereo;
    for (double level : levels)
      stereo.insert(stereo.end(), {level, level});
    auto input = player::ConvertInput(WavInput(format, 2, 44100, stereo), {std::nullopt, true});
    EXPECT_EQ(input->format().formatTag, kWaveFormatIeeeFloat);
    EXPECT_EQ(input->format().channels, 1);
    EXPECT_EQ(input->format().samplesPerSec, 44100u);
    const std::vector<float> mono = ReadAll(*input);
    ASSERT_EQ(mono.size(), levels.size());
    // The tolerance is one step of the coarsest width, 8 bits, where neighbouring values lie 1/128
    // apart.
    for (std::size_t i = 0; i < levels.size(); ++i)
      EXPECT_NEAR(mono[i], levels[i], 1.0 / 128) << i;
  }
}

TEST(ConvertedInput, ResamplesKeepingLengthPitchAndLevel) {
  struct Case {
    std::uint32_t from, to;
  };
  for (const Case& c : {Case{44100, 48000}, Case{96000, 48000}, Case{8000, 44100}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    const int frames = static_cast<int>(c.from);  // one second
    auto input = player::ConvertInput(
        WavInput(SampleFormat::S16, 1, c.from, Sine(1000, c.from, frames, 0.5)), {c.to, false});
    EXPECT_EQ(input->format().samplesPerSec, c.to);
    // One second of mono floats is four bytes for each output frame, so 48000 Hz gives 192000
    // bytes.
    EXPECT_EQ(input->totalBytes(), std::optional<std::uint64_t>(c.to * 4u));
    const std::vector<float> out = ReadAll(*input);
    EXPECT_NEAR(double(out.size()), double(c.to), 2.0);
    // Away from the edges, where the converter's filter starts and stops.
    double square = 0;
    int crossings = 0;
    // Leaves out a tenth of a second at each end; at 48000 Hz the measurement runs from sample
    // 4800 to about 43200. Starting above zero also makes the look back at the previous sample
    // valid.
    const std::size_t begin = c.to / 10, end = out.size() - c.to / 10;
    for (std::size_t i = begin; i < end; ++i) {
      square += double(out[i]) * out[i];
      crossings += (out[i - 1] < 0) != (out[i] < 0);
    }
    const double seconds = double(end - begin) / c.to;
    // The root mean square of a sine is its peak divided by the square root of two, here about
    // 0.354.
    EXPECT_NEAR(std::sqrt(square / double(end - begin)), 0.5 / std::sqrt(2.0), 0.005);
    // A sine changes sign twice in each period, so 1000 Hz gives 2000 crossings a second whatever
    // the output rate.
    EXPECT_NEAR(crossings / seconds, 2000, 5);

    // A second pass gives the same samples.
    ASSERT_TRUE(input->Rewind());
    EXPECT_EQ(ReadAll(*input), out);
  }
}

TEST(ConvertedInput, LeavesAnInputAloneWhenNothingChanges) {
  auto mono = WavInput(SampleFormat::S16, 1, 44100, Sine(440, 44100, 100, 0.5));
  // The address is noted before the move and is only compared afterwards. The input is mono at
  // 44100 Hz already, so neither request changes anything and the same object must come back, not
  // a wrapper around it.
  player::PcmInput* original = mono.get();
  EXPECT_EQ(player::ConvertInput(std::move(mono), {44100, true}).get(), original);
}

// A damaged header may claim no rate at all; the length estimate must not divide by it.
TEST(ConvertedInput, AnInputClaimingNoRateHasNoLengthEstimate) {
  // Twenty samples are ten stereo frames. They still fold to ten mono samples, so a missing rate
  // costs the estimate but not the audio.
  auto input = player::ConvertInput(WavInput(SampleFormat::S16, 2, 0, std::vector<double>(20, 0.1)),
                                    {std::nullopt, true});
  EXPECT_EQ(input->format().samplesPerSec, 0u);
  EXPECT_EQ(input->totalBytes(), std::nullopt);
  EXPECT_EQ(ReadAll(*input).size(), 10u);
}

TEST(ConvertedInput, RefusesLayoutsItCannotFold) {
  const std::vector<double> nine(9 * 10, 0.1);
  EXPECT_THROW(
      player::ConvertInput(WavInput(SampleFormat::S16, 9, 44100, nine), {std::nullopt, true}),
      player::InputError);
}

}  // namespace
