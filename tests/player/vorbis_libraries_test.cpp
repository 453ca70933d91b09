// Whatever libvorbis build the module links (Debian's shared one or ours, tuned and static), its
// output must be the library's own: the audio pages equal those of a bare encode loop linked with
// the same libraries, and the independent decoders give back exactly as many frames as went in.
// Our build carries a second copy for x86-64-v3 processors; both copies are held to that, the
// baseline one by asking for it through the environment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <tuple>

#include <vorbis/codec.h>

#include "player/cli_fixture.h"
#include "player/ogg_pages.h"
#include "processor_level.h"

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

// The variable that picks the copy; empty asks for the automatic choice, whatever the test's own
// environment holds.
Child::Setup CodeRequest(const std::string& value) {
  Child::Setup setup;
  setup.environment = {"ROROVIDU_VORBIS_CPU=" + value};
  return setup;
}

class VorbisLibraries : public PlayerCli,
                        public testing::WithParamInterface<std::tuple<Case, std::string>> {};

TEST_P(VorbisLibraries, AudioPagesEqualABareLoopsAndDecodeToTheInputLength) {
  const Case& c = std::get<0>(GetParam());
  const Child::Setup code = CodeRequest(std::get<1>(GetParam()));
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
  Result module = Run(encode, code);
  ASSERT_EQ(module.exitCode, 0) << module.err;

  std::vector<std::string> loop{ROROVIDU_BARE_ENCODE_LOOP, c.mode, c.value};
  loop.insert(loop.end(), source.begin(), source.end());
  loop.push_back(Path("loop.ogg"));
  Result bare = RunTool(loop, code);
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

INSTANTIATE_TEST_SUITE_P(Modes, VorbisLibraries,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(std::string(), std::string("baseline"))),
                         [](const testing::TestParamInfo<VorbisLibraries::ParamType>& testInfo) {
                           const std::string code = std::get<1>(testInfo.param);
                           return std::get<0>(testInfo.param).name +
                                  (code.empty() ? std::string("") : "_" + code);
                         });

using VorbisBuild = PlayerCli;

#ifdef ROROVIDU_VORBIS_DISPATCH
const bool kDispatching = true;
#else
const bool kDispatching = false;
#endif

// What the program reports of its libvorbis, and what the environment can change about it.
TEST_F(VorbisBuild, VersionSaysWhichCodeRuns) {
  const bool v3 = vorbis_build::ProcessorHasX86_64_V3();
  const std::string best = v3 ? "x86-64-v3 code" : "baseline x86-64 code";
  struct Request {
    const char* request;
    std::string code;     // what a dispatching build runs
    const char* warning;  // on standard error, from a dispatching build only
  };
  const Request requests[] = {
      {"", best, ""},
      {"baseline", "baseline x86-64 code", ""},
      {"x86-64-v3", best, v3 ? "" : "lacks x86-64-v3 instructions; using baseline"},
      {"avx2", best, "ROROVIDU_VORBIS_CPU=avx2 is neither baseline nor x86-64-v3; ignored"},
  };
  for (const Request& c : requests) {
    SCOPED_TRACE(c.request);
    Result version = Run({"--version"}, CodeRequest(c.request));
    ASSERT_EQ(version.exitCode, 0) << version.err;
#ifdef ROROVIDU_VORBIS_DISPATCH
    const std::string build = "static tuned build, " + c.code;
    if (*c.warning == '\0')
      EXPECT_EQ(version.err, "");
    else
      EXPECT_TRUE(Contains(version.err, c.warning)) << version.err;
#else
    const std::string build = ROROVIDU_VORBIS_BUILD_TEXT;
    EXPECT_EQ(version.err, "");
#endif
    const std::string line =
        "libvorbis: " + std::string(vorbis_version_string()) + " (" + build + ")";
    EXPECT_TRUE(Contains(version.out, "\n" + line + "\n")) << version.out;
  }
  // Only a build that makes the choice tells how to override it.
  Result help = Run({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  EXPECT_EQ(Contains(help.out, "ROROVIDU_VORBIS_CPU=baseline"), kDispatching) << help.out;
}

// The module carries its own copy of the choice: on a processor with x86-64-v3 the two copies'
// streams differ in their last bits, so the module's stream shows which copy it ran.
TEST_F(VorbisBuild, TheModuleEncodesWithTheChosenCopy) {
  const std::vector<std::string> encode{"encode", "--quiet", "-q", "0.40", "--test-signal", "12"};
  std::vector<std::string> automatic = encode, baseline = encode;
  automatic.insert(automatic.end(), {"-o", Path("automatic.ogg")});
  baseline.insert(baseline.end(), {"-o", Path("baseline.ogg")});
  ASSERT_EQ(Run(automatic, CodeRequest("")).exitCode, 0);
  ASSERT_EQ(Run(baseline, CodeRequest("baseline")).exitCode, 0);
  const bool differ =
      AudioPages(ReadBytes(Path("automatic.ogg"))) != AudioPages(ReadBytes(Path("baseline.ogg")));
  EXPECT_EQ(differ, kDispatching && vorbis_build::ProcessorHasX86_64_V3());
}

}  // namespace
}  // namespace playertest
