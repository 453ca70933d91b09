// The options the program takes from oggenc, run end to end: what they do to the stream, the
// names and the inputs, checked with libogg, libvorbisfile and the reference decoders.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "player/cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using playertest::Bytes;
using playertest::Child;
using playertest::Contains;
using playertest::DecodeWithVorbisfile;
using playertest::ReadBytes;
using playertest::Result;
using playertest::WriteBytes;

struct PageWalk {
  std::vector<std::uint32_t> serials;  // of the pages whose checksum holds
  int damaged = 0;                     // pages libogg skipped: a checksum that fails, or garbage
};

PageWalk WalkPages(const Bytes& bytes) {
  PageWalk walk;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  std::memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
  ogg_page page;
  for (int got; (got = ogg_sync_pageout(&sync, &page)) != 0;) {
    if (got < 0)
      ++walk.damaged;
    else
      walk.serials.push_back(static_cast<std::uint32_t>(ogg_page_serialno(&page)));
  }
  ogg_sync_clear(&sync);
  return walk;
}

class OggencOptions : public playertest::PlayerCli {
 protected:
  Result RunWithInput(const std::vector<std::string>& arguments, const Bytes& input) {
    Child::Setup setup;
    setup.stdinPipe = true;
    Child child(Command(arguments), root_ + "/run", setup);
    child.Feed(input);
    child.CloseInput();
    return child.Wait();
  }

  std::string Sox(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"sox"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Result made = RunTool(command);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return arguments.back();
  }
};

// The encoder draws its own serial number; -s gives every page the chosen one afterwards, each
// with a checksum that holds, in every way an output is written.
TEST_F(OggencOptions, SerialReachesEveryPageWithAChecksumThatHolds) {
  const std::string input = MakeWav("in.wav", 2.0);
  const std::size_t pages = WalkPages(ReadBytes([&] {
                              Run({"encode", "-o", Path("plain.ogg"), input});
                              return Path("plain.ogg");
                            }()))
                                .serials.size();
  ASSERT_GT(pages, 3u);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* output;  // "-" for standard output
    std::uint32_t serial;
    bool riff;
  };
  const Case cases[] = {
      {"a new file", {"-s", "4242"}, "serial.ogg", 4242, false},
      {"standard output", {"--serial=-1"}, "-", 0xFFFFFFFF, false},
      {"fields added after encoding", {"-s", "7", "-c", "X-NOTE=kept"}, "-", 7, false},
      {"the wrapped class", {"-s", "99", "--riff"}, "serial.wav", 99, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool toStdout = std::string(c.output) == "-";
    std::vector<std::string> arguments{"encode", "-o", toStdout ? "-" : Path(c.output)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(input);
    Result result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string written = toStdout ? Path("stdout.ogg") : Path(c.output);
    if (toStdout)
      WriteBytes(written, Bytes(result.out.begin(), result.out.end()));
    if (c.riff) {
      ASSERT_EQ(Run({"info", written}).exitCode, 0);
      ASSERT_EQ(Run({"unwrap", written, Path("unwrapped.ogg")}).exitCode, 0);
      written = Path("unwrapped.ogg");
    }
    const PageWalk walk = WalkPages(ReadBytes(written));
    EXPECT_EQ(walk.damaged, 0);
    EXPECT_EQ(walk.serials, std::vector<std::uint32_t>(pages, c.serial));
    ExpectCleanDecode(written);
    EXPECT_EQ(DecodeWithVorbisfile(written).frames, 88200);
  }
  // As in oggenc, each further input counts the number up.
  const std::string second = MakeWav("second.wav", 0.5);
  ASSERT_EQ(Run({"encode", "-s", "10", "-o", Path("counted/"), input, second}).exitCode, 0);
  EXPECT_EQ(WalkPages(ReadBytes(Path("counted/in.ogg"))).serials.front(), 10u);
  EXPECT_EQ(WalkPages(ReadBytes(Path("counted/second.ogg"))).serials.front(), 11u);
}

// -n names outputs after the texts on the command line, as oggenc does: separators taken out of
// the texts (or replaced with -X and -P), the folders of the pattern made, no extension added.
TEST_F(OggencOptions, NamesComeFromThePatternAndTheGivenTexts) {
  const std::string input = MakeWav("in.wav", 0.2);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string expected;
  };
  const Case cases[] = {
      {"texts into folders",
       {"-a", "AC/DC", "-N", "7", "-t", "Back", "-n", Path("%a/%n %t.ogg"), input},
       "ACDC/7 Back.ogg"},
      {"missing texts", {"-a", "X", "-n", Path("%a-%l"), input}, "X-(none)"},
      {"replaced characters",
       {"-a", "AC/DC", "-t", "Q?", "-X", "/?", "-P", "-", "-n", Path("%a %t.ogg"), input},
       "AC-DC Q.ogg"},
      {"inside a folder -o names",
       {"-t", "In", "-o", Path("there/"), "-n", "%t.ogg", input},
       "there/In.ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"encode"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    Result result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(DecodeWithVorbisfile(Path(c.expected)).frames, 8820) << c.expected;
  }
  // Standard input has no name, but a pattern needs none.
  Result piped =
      RunWithInput({"encode", "-t", "Piped", "-n", Path("%t.ogg"), "-"}, ReadBytes(input));
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(DecodeWithVorbisfile(Path("Piped.ogg")).frames, 8820);
}

// Headerless PCM in each layout oggenc's raw options describe encodes to the same music as the
// WAV it was cut from; a wrong byte order or width would give noise of a quite different power.
TEST_F(OggencOptions, RawPcmIsReadInTheLayoutGiven) {
  const std::string wav = MakeSndfile("source.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 1.0);
  ASSERT_EQ(Run({"encode", "-q", "0.4", "-o", Path("reference.ogg"), wav}).exitCode, 0);
  const playertest::Decoded reference = DecodeWithVorbisfile(Path("reference.ogg"));
  ASSERT_EQ(reference.frames, 8000);
  struct Case {
    const char* name;
    std::vector<std::string> sox;  // the raw encoding
    std::vector<std::string> options;
    bool pipe;
  };
  const Case cases[] = {
      {"16-bit big-endian",
       {"-e", "signed", "-b", "16", "-B"},
       {"-C", "1", "-R", "8000", "--raw-endianness", "1"},
       false},
      {"24-bit little-endian from a pipe",
       {"-e", "signed", "-b", "24", "-L"},
       {"-B", "24", "-C1", "--raw-rate=8000"},
       true},
      {"8-bit unsigned",
       {"-e", "unsigned", "-b", "8"},
       {"-B", "8", "-C", "1", "-R", "8000"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> sox{wav, "-t", "raw"};
    sox.insert(sox.end(), c.sox.begin(), c.sox.end());
    sox.push_back(Path("in.raw"));
    Sox(sox);
    std::vector<std::string> arguments{"encode", "-q", "0.4", "-r", "-o", Path("raw.ogg")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(c.pipe ? "-" : Path("in.raw"));
    Result result = c.pipe ? RunWithInput(arguments, ReadBytes(Path("in.raw"))) : Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const playertest::Decoded decoded = DecodeWithVorbisfile(Path("raw.ogg"));
    EXPECT_EQ(decoded.rate, 8000);
    EXPECT_EQ(decoded.channels, 1);
    EXPECT_EQ(decoded.frames, 8000);
    EXPECT_NEAR(decoded.meanSquare, reference.meanSquare, reference.meanSquare * 0.05);
  }
}

// --ignorelength reads a WAV's samples to the end of the input, as for a stream whose header
// was written before its length was known (or a file over 4 GiB); without it the header rules.
TEST_F(OggencOptions, IgnoreLengthReadsAWavToTheEndOfItsInput) {
  // Without the option the program stops reading at the declared end and closes the pipe.
  signal(SIGPIPE, SIG_IGN);
  const Bytes pcm =
      support::PackSamples(support::SampleFormat::S16, support::MakeTones(2, 20000, 44100));
  const Bytes wav = playertest::WavBuilder()
                        .chunk("fmt ", playertest::FormatBody(1, 2, 44100, 16))
                        .chunkDeclaring("data", 4000, pcm, false)
                        .build();
  WriteBytes(Path("short-header.wav"), wav);
  struct Case {
    const char* name;
    bool pipe;
    bool ignore;
    std::int64_t frames;
  };
  const Case cases[] = {
      {"file", false, false, 1000},
      {"file, length ignored", false, true, 20000},
      {"pipe", true, false, 1000},
      {"pipe, length ignored", true, true, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"encode", "-o", Path("out.ogg")};
    if (c.ignore)
      arguments.push_back("--ignorelength");
    arguments.push_back(c.pipe ? "-" : Path("short-header.wav"));
    Result result = c.pipe ? RunWithInput(arguments, wav) : Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(DecodeWithVorbisfile(Path("out.ogg")).frames, c.frames);
  }
}

TEST_F(OggencOptions, AnyBitrateInTheEncodersRangeAndTheVersion) {
  const std::string input = MakeWav("in.wav", 0.5);
  for (const char* bitrate : {"100", "48", "333"}) {
    SCOPED_TRACE(bitrate);
    ASSERT_EQ(Run({"encode", "-b", bitrate, "-o", Path("b.ogg"), input}).exitCode, 0);
    EXPECT_EQ(DecodeWithVorbisfile(Path("b.ogg")).nominalBitrate, std::stol(bitrate) * 1000);
  }
  for (const std::vector<std::string>& version :
       {std::vector<std::string>{"-V"}, {"--version"}, {"encode", "-V"}}) {
    Result result = Run(version);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.rfind("rorovidu ", 0), 0u) << result.out;
    EXPECT_TRUE(Contains(result.out, "\nlibvorbis: ")) << result.out;
  }
}

}  // namespace
