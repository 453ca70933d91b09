// Our exact patches to libvorbis may make it faster and nothing else: the same encode loop, once
// linked with the libraries built without any patch and once with the exact set, must write the
// same bytes in every mode and on every kind of input. A patch that changes a single bit of one
// packet belongs in the other set, and this is where it shows. Both copies of the libraries are
// held to it where the build has two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "player/child_process.h"
#include "processor_level.h"

namespace {

namespace fs = std::filesystem;
using playertest::Child;
using playertest::Result;

struct Case {
  const char* name;
  int channels;
  long rate;
  std::vector<std::string> mode;  // as the loop takes it
};

// Each mode at the ends of its range and in the middle, the managed mode also with a range and
// with hard limits, every channel count the libraries set up differently (mono, stereo with
// coupling, 5.1 with its own mapping), and the rates whose tunings differ. Managed 5.1 at its
// highest rate writes the largest packets.
const Case kCases[] = {
    {"StereoLowestQuality", 2, 44100, {"-q", "-0.1"}},
    {"StereoDefaultQuality", 2, 44100, {"-q", "0.4"}},
    {"StereoHighestQuality", 2, 44100, {"-q", "1.0"}},
    {"StereoLowestBitrate", 2, 44100, {"-b", "48"}},
    {"StereoDefaultBitrate", 2, 44100, {"-b", "128"}},
    {"StereoHighestBitrate", 2, 44100, {"-b", "352"}},
    {"StereoBitrateRange", 2, 44100, {"-b", "128", "--range", "96", "160"}},
    {"StereoHardLimits", 2, 44100, {"-b", "128", "--range", "112", "144", "--hard", "112", "144"}},
    {"MonoQuality", 1, 44100, {"-q", "0.4"}},
    {"MonoBitrate", 1, 44100, {"-b", "64"}},
    {"SurroundQuality", 6, 44100, {"-q", "0.4"}},
    {"SurroundBitrate", 6, 44100, {"-b", "384"}},
    {"Rate8kQuality", 2, 8000, {"-q", "0.4"}},
    {"Rate22kBitrate", 2, 22050, {"-b", "64"}},
    {"Rate48kBitrate", 2, 48000, {"-b", "160"}},
    {"Rate96kQuality", 2, 96000, {"-q", "0.4"}},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Music-like enough to reach every path of the encoder: held chords with vibrato (tonal long
// blocks, coupling), noise bursts (noise-normalised partitions), clicks (short blocks), a silent
// stretch (channels with no floor) and a loud passage near full scale. Each channel mixes the
// voices in its own proportions, and in a layout of six the fourth channel stays silent, as the
// low-frequency channel of many surround mixes does.
std::vector<float> Signal(int channels, long rate, double seconds) {
  const std::size_t frames = static_cast<std::size_t>(seconds * static_cast<double>(rate));
  std::vector<float> samples(frames * static_cast<std::size_t>(channels));
  std::uint32_t noise = 12345;
  const double pi = 3.14159265358979323846;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(rate);
    const double phrase = std::fmod(t, 2.0);
    noise = noise * 1664525u + 1013904223u;
    const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    const double vibrato = 1.0 + 0.004 * std::sin(2 * pi * 5.5 * t);
    double chord = 0;
    for (const double hz : {220.0, 277.2, 329.6, 440.0, 1318.5})
      chord += std::sin(2 * pi * hz * vibrato * t) / 5;
    const double burst = (phrase > 0.6 && phrase < 0.9) ? white * 0.5 : 0.0;
    const double click = std::fmod(t, 0.25) < 0.002 ? 0.9 : 0.0;
    const double level = phrase > 1.2 && phrase < 1.4 ? 0.0 : (phrase > 1.6 ? 0.98 : 0.3);
    for (int ch = 0; ch < channels; ++ch) {
      const double weight = 1.0 / (1 + ch);
      double value = level * (chord * weight + burst * (1 - weight) + click * (ch % 2));
      if (channels == 6 && ch == 3)
        value = 0;
      samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)] =
          static_cast<float>(std::clamp(value, -1.0, 1.0));
    }
  }
  return samples;
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExactPatches : public testing::TestWithParam<std::tuple<Case, std::string>> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "exact_patches_test.XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(root_); }

  Result Encode(const char* loop, const Case& c, const std::string& input,
                const std::string& output, const std::string& code) {
    std::vector<std::string> command{loop, std::to_string(c.channels), std::to_string(c.rate)};
    command.insert(command.end(), c.mode.begin(), c.mode.end());
    command.insert(command.end(), {input, output});
    Child::Setup setup;
    setup.environment = {"ROROVIDU_VORBIS_CPU=" + code};
    Child child(command, root_ + "/run", setup);
    return child.Wait();
  }

  std::string root_;
};

TEST_P(ExactPatches, WriteTheUnpatchedLibrarysBytes) {
  const Case& c = std::get<0>(GetParam());
  const std::string& code = std::get<1>(GetParam());
  if (code == "x86-64-v3" && !vorbis_build::ProcessorHasX86_64_V3())
    GTEST_SKIP() << "this processor runs the baseline copy only";
  const std::vector<float> samples = Signal(c.channels, c.rate, 4.5);
  const std::string input = root_ + "/input.f32";
  {
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
    ASSERT_TRUE(out.good());
  }
  Result unpatched = Encode(ROROVIDU_UNPATCHED_LOOP, c, input, root_ + "/unpatched.ogg", code);
  ASSERT_EQ(unpatched.exitCode, 0) << unpatched.err;
  Result exact = Encode(ROROVIDU_EXACT_LOOP, c, input, root_ + "/exact.ogg", code);
  ASSERT_EQ(exact.exitCode, 0) << exact.err;

  const std::vector<char> expected = ReadAll(root_ + "/unpatched.ogg");
  const std::vector<char> actual = ReadAll(root_ + "/exact.ogg");
  // Headers alone are some 4 KiB; a stream of audio is far longer.
  ASSERT_GT(expected.size(), 8000u);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(actual[i], expected[i]) << "first difference at byte " << i;
}

#ifdef ROROVIDU_VORBIS_DISPATCH
const std::string kCodes[] = {"baseline", "x86-64-v3"};
#else
const std::string kCodes[] = {""};
#endif

INSTANTIATE_TEST_SUITE_P(Modes, ExactPatches,
                         testing::Combine(testing::ValuesIn(kCases), testing::ValuesIn(kCodes)),
                         [](const testing::TestParamInfo<ExactPatches::ParamType>& testInfo) {
                           std::string code = std::get<1>(testInfo.param);
                           code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
                           return std::get<0>(testInfo.param).name +
                                  (code.empty() ? std::string() : "_" + code);
                         });

}  // namespace
