// Whatever libvorbis build the module links (Debian's shared one or ours, tuned and static), its
// output must be the library's own: the audio pages equal those of a bare encode loop linked with
// the same libraries, and the independent decoders give back exactly as many frames as went in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "player/cli_fixture.h"
#include "player/ogg_pages.h"

namespace playertest {
namespace {

struct Case {
  const char* name;
  const char* mode;  // -q or -b, as both programs take it
  const char* value;
  double testSignalSeconds;  // 0: a generated WAV of `channels` and `wavSeconds`
  int channels;
  double wavSeconds;
};

// Quality and managed mode each at the defaults' values and at an end of their range, on the
// built-in signal and on tones in both channel counts the loop takes.
const Case kCases[] = {
    {"TestSignalQuality", "-q", "0.40", 12, 2, 0},
    {"TestSignalManaged", "-b", "128", 12, 2, 0},
    {"MonoLowestQuality", "-q", "-0.10", 0, 1, 6.5},
    {"StereoHighestBitrate", "-b", "352", 0, 2, 2.25},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class VorbisLibraries : public PlayerCli, public testing::WithParamInterface<Case> {};

TEST_P(VorbisLibraries, AudioPagesEqualABareLoopsAndDecodeToTheInputLength) {
  const Case& c = GetParam();
  std::vector<std::string> source;
  std::int64_t frames = 0;
  if (c.testSignalSeconds > 0) {
    source = {"--test-signal", std::to_string(c.testSignalSeconds)};
    frames = static_cast<std::int64_t>(c.testSignalSeconds * 44100);
  } else {
    source = {MakeWav("input.wav", c.wavSeconds, c.channels)};
    frames = static_cast<std::int64_t>(c.wavSeconds * 44100);
  }
  std::vector<std::string> encode{"encode", "--quiet", c.mode, c.value, "-o", Path("module.ogg")};
  encode.insert(encode.end(), source.begin(), source.end());
  Result module = Run(encode);
  ASSERT_EQ(module.exitCode, 0) << module.err;

  std::vector<std::string> loop{ROROVIDU_BARE_ENCODE_LOOP, c.mode, c.value};
  loop.insert(loop.end(), source.begin(), source.end());
  loop.push_back(Path("loop.ogg"));
  Result bare = RunTool(loop);
  ASSERT_EQ(bare.exitCode, 0) << bare.err;

  const std::vector<Bytes> modulePages = AudioPages(ReadBytes(Path("module.ogg")));
  const std::vector<Bytes> loopPages = AudioPages(ReadBytes(Path("loop.ogg")));
  ASSERT_FALSE(loopPages.empty());
  ASSERT_EQ(modulePages.size(), loopPages.size());
  for (std::size_t i = 0; i < loopPages.size(); ++i)
    ASSERT_EQ(modulePages[i], loopPages[i]) << "audio page " << i << " differs";

  const std::int64_t frameBytes = 2 * c.channels;
  Result ffmpeg = RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", Path("module.ogg"),
                           "-f", "s16le", "-c:a", "pcm_s16le", Path("ffmpeg.raw")});
  ASSERT_EQ(ffmpeg.exitCode, 0) << ffmpeg.err;
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(Path("ffmpeg.raw"))), frames * frameBytes);
  Result oggdec =
      RunTool({"oggdec", "--quiet", "-R", "-o", Path("oggdec.raw"), Path("module.ogg")});
  ASSERT_EQ(oggdec.exitCode, 0) << oggdec.err;
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(Path("oggdec.raw"))), frames * frameBytes);
}

INSTANTIATE_TEST_SUITE_P(Modes, VorbisLibraries, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& testInfo) {
                           return testInfo.param.name;
                         });

}  // namespace
}  // namespace playertest
