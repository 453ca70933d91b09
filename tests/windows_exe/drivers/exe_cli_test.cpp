// rorovidu.exe encoding as a user on a Japanese Windows system would have it encode: every sample
// format and channel layout into both classes, Japanese file names and tags, refusals and Ctrl-C.
// What it writes must decode in Linux's own decoders to the input's exact length, and its audio
// must be exactly what libvorbis itself makes of the input, built for Windows from the same
// library build (the Windows runtime's maths gives other packets than the Linux build's).
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <thread>

#include "exe_fixture.h"
#include "player/ogg_pages.h"
#include "processor_level.h"

namespace exetest {
namespace {

// 5 s at 44.1 kHz and one frame more: no multiple of the encoder's reads, and long enough that even
// mono spans several audio pages. ffmpeg miscounts the length of a stream whose audio ends on its
// first audio page, whoever encoded it.
constexpr std::int64_t kFrames = 220501;

std::vector<std::string> CommentsOf(const std::string& path) {
  std::vector<std::string> comments;
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0)
    return comments;
  const vorbis_comment* comment = ov_comment(&file, -1);
  for (int i = 0; i < comment->comments; ++i)
    comments.emplace_back(comment->user_comments[i]);
  ov_clear(&file);
  return comments;
}

std::uint32_t Word(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The bytes of one INFO text of a RIFF file, without its NUL; nothing when it has none.
std::optional<std::string> InfoText(const Bytes& file, const std::string& id) {
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::uint32_t size = Word(file, at + 4);
    const std::string chunk(file.begin() + at, file.begin() + at + 4);
    if (chunk == "LIST" && at + 12 <= file.size() &&
        std::string(file.begin() + at + 8, file.begin() + at + 12) == "INFO") {
      const std::size_t end = std::min(file.size(), at + 8 + size);
      for (std::size_t text = at + 12; text + 8 <= end;) {
        const std::uint32_t length = Word(file, text + 4);
        if (std::string(file.begin() + text, file.begin() + text + 4) == id) {
          std::string value(file.begin() + text + 8, file.begin() + text + 8 + length);
          return value.substr(0, value.find('\0'));
        }
        text += 8 + length + (length & 1);
      }
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

struct Layout {
  Samples samples;
  const char* samplesName;
  int channels;
};

void PrintTo(const Layout& layout, std::ostream* out) {
  *out << layout.samplesName << " " << layout.channels << " channels";
}

class ExeFormats : public WindowsProgram, public testing::WithParamInterface<Layout> {};

// One input, both classes, the library's own encoding of it: the module may add nothing to what
// libvorbis makes of the samples, and the RIFF class holds the same stream as the plain one.
TEST_P(ExeFormats, EncodesIntoBothClassesAsLibvorbisItselfDoes) {
  const Layout& layout = GetParam();
  WriteBytes(Path("input.wav"), ToneWav(layout.samples, layout.channels, kFrames));

  Result plain = Run({"encode", "--quiet", "-q", "0.40", "input.wav"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  Result riff = Run({"encode", "--quiet", "--riff", "-q", "0.40", "-o", "wrapped.wav",
                     WindowsPath(Path("input.wav"))});
  ASSERT_EQ(riff.exitCode, 0) << riff.err;
  Result bare = RunTool(
      UnderWine(Setting("ROROVIDU_BARE_ENCODE_LOOP"), {"-q", "0.40", "input.wav", "loop.ogg"}));
  ASSERT_EQ(bare.exitCode, 0) << bare.err;
  EXPECT_EQ(WorkFiles(),
            (std::vector<std::string>{"input.ogg", "input.wav", "loop.ogg", "wrapped.wav"}));

  const Bytes wrapped = ReadBytes(Path("wrapped.wav"));
  ASSERT_GE(wrapped.size(), 44u);
  EXPECT_EQ(wrapped[20] | wrapped[21] << 8, 0x674F) << "the RIFF format tag";
  EXPECT_EQ(wrapped[22] | wrapped[23] << 8, layout.channels);
  WriteBytes(Path("unwrapped.ogg"), DataChunk(wrapped));

  const auto loopPages = playertest::AudioPages(ReadBytes(Path("loop.ogg")));
  ASSERT_FALSE(loopPages.empty());
  for (const char* name : {"input.ogg", "unwrapped.ogg"}) {
    SCOPED_TRACE(name);
    const auto pages = playertest::AudioPages(ReadBytes(Path(name)));
    ASSERT_EQ(pages.size(), loopPages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
      ASSERT_EQ(pages[i], loopPages[i]) << "audio page " << i << " differs";
    const LinuxDecodes decodes = DecodeOnLinux(Path(name), layout.channels);
    EXPECT_EQ(decodes.ffmpegFrames, kFrames) << decodes.complaints;
    EXPECT_EQ(decodes.oggdecFrames, kFrames) << decodes.complaints;
  }
}

constexpr Layout kLayouts[] = {
    {Samples::U8, "U8", 1},   {Samples::U8, "U8", 2},   {Samples::U8, "U8", 6},
    {Samples::S16, "S16", 1}, {Samples::S16, "S16", 2}, {Samples::S16, "S16", 6},
    {Samples::S24, "S24", 1}, {Samples::S24, "S24", 2}, {Samples::S24, "S24", 6},
    {Samples::S32, "S32", 1}, {Samples::S32, "S32", 2}, {Samples::S32, "S32", 6},
    {Samples::F32, "F32", 1}, {Samples::F32, "F32", 2}, {Samples::F32, "F32", 6},
};

INSTANTIATE_TEST_SUITE_P(SampleFormats, ExeFormats, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.samplesName) + "x" +
                                  std::to_string(info.param.channels);
                         });

using ExeCli = WindowsProgram;

// The Windows build carries libvorbis for SSE2 and for x86-64-v3; Wine runs the code natively, on
// this machine's processor, so the choice the program makes is the one Windows would make here.
// The baseline copy, asked for through the environment, must still be the library's own output.
TEST_F(ExeCli, EncodesWithTheCopyOfLibvorbisTheProcessorSuits) {
  const bool v3 = ROROVIDU_VORBIS_DISPATCH && vorbis_build::ProcessorHasX86_64_V3();
  const std::vector<std::string> automatic{"ROROVIDU_VORBIS_CPU="};
  const std::vector<std::string> baseline{"ROROVIDU_VORBIS_CPU=baseline"};
  struct Request {
    const std::vector<std::string>& environment;
    const char* code;
  };
  for (const Request& r : {Request{automatic, v3 ? "x86-64-v3 code" : "baseline SSE2 code"},
                           Request{baseline, "baseline SSE2 code"}}) {
    Result version = Run({"--version"}, r.environment);
    ASSERT_EQ(version.exitCode, 0) << version.err;
    const std::string expected = ROROVIDU_VORBIS_DISPATCH
                                     ? std::string("static tuned build, ") + r.code
                                     : "static tuned build";
    EXPECT_NE(version.out.find("libvorbis: Xiph.Org libVorbis"), std::string::npos) << version.out;
    EXPECT_NE(version.out.find("(" + expected + ")"), std::string::npos) << version.out;
  }

  WriteBytes(Path("input.wav"), ToneWav(Samples::S16, 2, kFrames));
  ASSERT_EQ(Run({"encode", "--quiet", "-q", "0.40", "-o", "baseline.ogg", "input.wav"}, baseline)
                .exitCode,
            0);
  Result bare = RunTool(UnderWine(Setting("ROROVIDU_BARE_ENCODE_LOOP"),
                                  {"-q", "0.40", "input.wav", "loop.ogg"}, baseline));
  ASSERT_EQ(bare.exitCode, 0) << bare.err;
  const auto baselinePages = playertest::AudioPages(ReadBytes(Path("baseline.ogg")));
  ASSERT_FALSE(baselinePages.empty());
  EXPECT_TRUE(baselinePages == playertest::AudioPages(ReadBytes(Path("loop.ogg"))))
      << "the baseline copy's stream is not the bare loop's";
  // Which copy ran shows in the last bits of a stream, but not in every stream: the two copies
  // can encode a steady tone alike. The test signal's mix of tones and noise tells them apart.
  const std::vector<std::string> signal{"encode", "--quiet", "-q", "0.40", "--test-signal", "12"};
  std::vector<std::string> automaticSignal = signal, baselineSignal = signal;
  automaticSignal.insert(automaticSignal.end(), {"-o", "automatic.ogg"});
  baselineSignal.insert(baselineSignal.end(), {"-o", "baseline-signal.ogg"});
  ASSERT_EQ(Run(automaticSignal, automatic).exitCode, 0);
  ASSERT_EQ(Run(baselineSignal, baseline).exitCode, 0);
  EXPECT_EQ(playertest::AudioPages(ReadBytes(Path("automatic.ogg"))) !=
                playertest::AudioPages(ReadBytes(Path("baseline-signal.ogg"))),
            v3);
}

// On a Japanese system the program takes Japanese names from the wide command line, opens and
// names files with them, and hands the tags to the module in the ANSI code page (CP932); the
// module writes them into the Vorbis comment as UTF-8 and into the RIFF INFO chunk as they came.
TEST_F(ExeCli, JapaneseNamesAndTagsReachFilesCommentsAndInfoTexts) {
  const std::string title = "日本語のタイトル";
  const std::string titleCp932 = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x5e\x83\x43\x83\x67\x83\x8b";
  const std::string artist = "歌手";
  const std::string artistCp932 = "\x89\xcc\x8e\xe8";
  WriteBytes(Path("日本語.wav"), ToneWav(Samples::S16, 2, 22050));

  Result plain = Run(
      {"encode", "--quiet", "--title", title, "--artist", artist, WindowsPath(Path("日本語.wav"))});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  Result riff = Run({"encode", "--quiet", "--riff", "--title", title, "--artist", artist, "-o",
                     "出力.wav", "日本語.wav"});
  ASSERT_EQ(riff.exitCode, 0) << riff.err;
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"出力.wav", "日本語.ogg", "日本語.wav"}));

  const std::vector<std::string> comments = CommentsOf(Path("日本語.ogg"));
  EXPECT_NE(std::find(comments.begin(), comments.end(), "title=" + title), comments.end());
  EXPECT_NE(std::find(comments.begin(), comments.end(), "artist=" + artist), comments.end());
  const Bytes wrapped = ReadBytes(Path("出力.wav"));
  EXPECT_EQ(InfoText(wrapped, "INAM"), titleCp932);
  EXPECT_EQ(InfoText(wrapped, "IART"), artistCp932);
  WriteBytes(Path("unwrapped.ogg"), DataChunk(wrapped));
  EXPECT_EQ(CommentsOf(Path("unwrapped.ogg")), comments);

  // What info says of the file is one text in one character set, the INFO chunk's CP932 included.
  Result info = Run({"info", "出力.wav"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  for (const std::string& line : {std::string("file: 出力.wav"), "    INAM: " + title,
                                  "    IART: " + artist, "    title=" + title}) {
    EXPECT_TRUE(Contains(info.out, line + "\r\n")) << line << "\n" << info.out;
  }
}

// What cannot be done is said, with a nonzero status, and leaves the folder as it was: no new
// file, no temporary one, every existing file with its old bytes.
TEST_F(ExeCli, RefusalsLeaveNoFileAndDamageNone) {
  const Bytes older = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;  // written before the run
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"an input of another format",
       {{"song.wav", {'f', 'L', 'a', 'C', 0, 0, 0, 34}}, {"song.ogg", older}},
       {"encode", "--quiet", "--force", "song.wav"},
       1,
       "reads WAV files"},
      {"an output onto its input",
       {{"song.wav", ToneWav(Samples::S16, 1, 4410)}},
       {"encode", "--quiet", "--riff", "song.wav"},
       1,
       "is the input itself"},
      {"a missing input", {}, {"encode", "--quiet", "absent.wav"}, 1, "absent.wav"},
      {"an output in a missing folder",
       {{"song.wav", ToneWav(Samples::S16, 1, 4410)}},
       {"encode", "--quiet", "-o", "missing\\song.ogg", "song.wav"},
       1,
       "cannot create missing\\song.ogg"},
      {"an unknown option",
       {{"song.wav", ToneWav(Samples::S16, 1, 4410)}},
       {"encode", "--no-such-option", "song.wav"},
       2,
       "--no-such-option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(work_);
    fs::create_directories(work_);
    std::vector<std::string> before;
    for (const auto& [name, bytes] : c.files) {
      WriteBytes(Path(name), bytes);
      before.push_back(name);
    }
    std::sort(before.begin(), before.end());
    Result result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
    EXPECT_EQ(WorkFiles(), before);
    for (const auto& [name, bytes] : c.files)
      EXPECT_EQ(ReadBytes(Path(name)), bytes) << name;
  }
}

// A WAV cut inside its samples is encoded as far as it goes, with a warning, as on Linux.
TEST_F(ExeCli, EncodesTheFramesOfACutWavAndWarns) {
  Bytes cut = ToneWav(Samples::S16, 2, 4410);
  const std::size_t header = cut.size() - 4410 * 4;
  cut.resize(header + 2000 * 4 + 3);
  WriteBytes(Path("cut.wav"), cut);
  Result result = Run({"encode", "--quiet", "cut.wav"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(Contains(result.err,
                       "cut.wav: warning: the input is cut short: its WAV header "
                       "declares 4410 sample frames, it holds 2000"))
      << result.err;
  EXPECT_EQ(DecodeOnLinux(Path("cut.ogg"), 2).oggdecFrames, 2000);
}

// Headerless PCM is the WAV's samples without the header: with the same serial number its
// stream is the WAV's byte for byte, in either byte order.
TEST_F(ExeCli, RawPcmEncodesAsTheWavItCameFrom) {
  const Bytes wav = ToneWav(Samples::S16, 2, 4410);
  const std::size_t header = wav.size() - 4410 * 4;
  const Bytes little(wav.begin() + static_cast<std::ptrdiff_t>(header), wav.end());
  Bytes big = little;
  for (std::size_t i = 0; i + 1 < big.size(); i += 2)
    std::swap(big[i], big[i + 1]);
  WriteBytes(Path("song.wav"), wav);
  WriteBytes(Path("little.raw"), little);
  WriteBytes(Path("big.raw"), big);
  ASSERT_EQ(Run({"encode", "--quiet", "-s", "1", "-o", "song.ogg", "song.wav"}).exitCode, 0);
  const Bytes expected = ReadBytes(Path("song.ogg"));
  const std::vector<std::vector<std::string>> raws = {
      {"encode", "--quiet", "-s", "1", "-r", "-o", "little.ogg", "little.raw"},
      {"encode", "--quiet", "-s", "1", "--raw", "--raw-endianness", "1", "-B", "16", "-C", "2",
       "-R", "44100", "-o", "big.ogg", "big.raw"},
  };
  for (const std::vector<std::string>& arguments : raws) {
    SCOPED_TRACE(arguments.back());
    Result result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadBytes(Path(arguments[arguments.size() - 2])), expected);
  }
  EXPECT_EQ(DecodeOnLinux(Path("big.ogg"), 2).oggdecFrames, 4410);
}

// A name ending in the system's separator, or in '/', names a folder, made with its parents.
TEST_F(ExeCli, AnOutputNameEndingInASeparatorIsAFolderMadeWithItsParents) {
  WriteBytes(Path("song.wav"), ToneWav(Samples::S16, 2, 4410));
  const std::pair<const char*, const char*> cases[] = {
      {"made\\deeper\\", "made/deeper/song.ogg"},
      {"slashed/deeper/", "slashed/deeper/song.ogg"},
  };
  for (const auto& [folder, output] : cases) {
    SCOPED_TRACE(folder);
    Result result = Run({"encode", "--quiet", "-o", folder, "song.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(DecodeOnLinux(Path(output), 2).oggdecFrames, 4410);
  }
}

// --force replaces a read-only output, which Windows itself refuses to replace, and the new file
// is read-only again, as the old one was.
TEST_F(ExeCli, ForceReplacesAReadOnlyOutputAndKeepsItReadOnly) {
  WriteBytes(Path("song.wav"), ToneWav(Samples::S16, 2, kFrames));
  const Bytes older = {'o', 'l', 'd'};
  WriteBytes(Path("song.ogg"), older);
  fs::permissions(Path("song.ogg"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Result refused = Run({"encode", "--quiet", "song.wav"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Contains(refused.err, "--force")) << refused.err;
  EXPECT_EQ(ReadBytes(Path("song.ogg")), older);
  Result forced = Run({"encode", "--quiet", "--force", "song.wav"});
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(DecodeOnLinux(Path("song.ogg"), 2).oggdecFrames, kFrames);
  EXPECT_EQ(fs::status(Path("song.ogg")).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"song.ogg", "song.wav"}));
}

// "-" is standard input and standard output, as on Linux: a WAV stream from a pipe in, a plain
// Ogg Vorbis stream out, byte for byte, with no text-mode translation on the way. A field the
// encoder does not write itself sends the stream through a scratch file first.
TEST_F(ExeCli, ReadsAndWritesTheStandardStreams) {
  const Bytes wav = ToneWav(Samples::S16, 2, kFrames);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool toStandardOutput;
    const char* field;  // one the stream must hold
  };
  const Case cases[] = {
      {"from a pipe into a file", {"encode", "--quiet", "-o", "piped.ogg", "-"}, false, ""},
      {"from a pipe into a pipe", {"encode", "--quiet", "-o", "-", "-"}, true, ""},
      {"tagged, into a pipe",
       {"encode", "--quiet", "-c", "MOOD=Calm", "-o", "-", "-"},
       true,
       "MOOD=Calm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("piped.ogg"));
    Child::Setup setup;
    setup.stdinPipe = true;
    Child child(Command(c.arguments), root_ + "/run", setup);
    child.Feed(wav);
    child.CloseInput();
    Result result = child.Wait();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    if (c.toStandardOutput)
      WriteBytes(Path("piped.ogg"), Bytes(result.out.begin(), result.out.end()));
    const LinuxDecodes decodes = DecodeOnLinux(Path("piped.ogg"), 2);
    EXPECT_EQ(decodes.ffmpegFrames, kFrames) << decodes.complaints;
    EXPECT_EQ(decodes.oggdecFrames, kFrames) << decodes.complaints;
    EXPECT_TRUE(Contains(result.out, c.field));
  }
}

// The module opens Encoder.cfg through the ANSI functions, which cannot spell a folder with a
// character outside the code page (é is none of CP932's); the program hands it the folder's short
// name instead.
TEST_F(ExeCli, ReadsSettingsFromAFolderTheCodePageCannotSpell) {
  const std::string folder = Path("réglages");
  fs::create_directories(folder);
  const std::string cfg = "[aotuvEncoder]\r\nBitrate=192\r\nQuality=55\r\n";
  WriteBytes(folder + "/Encoder.cfg", Bytes(cfg.begin(), cfg.end()));
  Result shown =
      RunTool(UnderWine(program_, {"settings", "--show", "--config-dir", WindowsPath(folder)}));
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(Contains(shown.out, "Bitrate=192\r\nQuality=55\r\n")) << shown.out;
}

// Windows names ignore case: two inputs whose outputs differ in case only would write one file,
// the second over the first, so the second is refused as on Linux for the same name.
TEST_F(ExeCli, OutputsWhoseNamesDifferInCaseOnlyAreOneFile) {
  for (const char* folder : {"one", "two", "out"})
    fs::create_directories(Path(folder));
  WriteBytes(Path("one/take.wav"), ToneWav(Samples::S16, 1, kFrames));
  WriteBytes(Path("two/TAKE.wav"), ToneWav(Samples::S16, 2, kFrames));
  Result result =
      Run({"encode", "--quiet", "-j", "1", "-o", "out", "one\\take.wav", "two\\TAKE.wav"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(Contains(result.err, "is already that of one\\take.wav")) << result.err;
  std::vector<std::string> outputs;
  for (const auto& entry : fs::directory_iterator(Path("out")))
    outputs.push_back(entry.path().filename().string());
  ASSERT_EQ(outputs, std::vector<std::string>{"take.ogg"});
  EXPECT_EQ(DecodeOnLinux(Path("out/take.ogg"), 1).oggdecFrames, kFrames);
}

// The help names the only inputs this build reads.
TEST_F(ExeCli, HelpSaysWhichInputsItReads) {
  Result help = Run({"help", "encode"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  EXPECT_TRUE(Contains(help.out, "WAV files (integer PCM of 8 to 32 bits, 32-bit float"));
  EXPECT_TRUE(Contains(help.out, "reads no other format")) << help.out;
  EXPECT_FALSE(Contains(help.out, "libsndfile")) << help.out;
}

// What Ctrl-C at a terminal does: the signal reaches the runner script and the Wine process it
// started, the whole foreground job.
void InterruptJob(pid_t runner) {
  ::kill(runner, SIGINT);
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string state;
    pid_t parent = 0;
    // The name is in parentheses and may hold blanks; the state and parent follow it.
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream rest(line.substr(close + 1));
    rest >> state >> parent;
    if (parent == runner)
      ::kill(static_cast<pid_t>(std::stol(entry.path().filename().string())), SIGINT);
  }
}

// Ctrl-C reaches a console program as a console event: the encoding stops, its temporary file
// goes, an older file of the output's name keeps its bytes, and the status is the shell's 130. A
// second Ctrl-C before the program is done ends it at once, and takes the temporary file too.
TEST_F(ExeCli, CtrlCRemovesTheTemporaryFile) {
  const Bytes older = {'k', 'e', 'e', 'p'};
  for (const int interrupts : {1, 2}) {
    SCOPED_TRACE(std::to_string(interrupts) + " interrupts");
    WriteBytes(Path("long.ogg"), older);
    Child child(Command({"encode", "--quiet", "--force", "--test-signal", "900", "-o", "long.ogg"}),
                root_ + "/run", {});
    // Generous: Wine starting a console program on a loaded two-core machine can take half a
    // minute, and a passing run never waits this long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (WorkFiles().size() < 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(WorkFiles().size(), 2u) << "the encoding never began to write";
    for (int i = 0; i < interrupts; ++i) {
      InterruptJob(child.pid());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::optional<Result> result = child.WaitFor(std::chrono::seconds(120));
    ASSERT_TRUE(result) << "the program went on after Ctrl-C";
    if (interrupts == 1)
      EXPECT_EQ(result->exitCode, 130) << result->err;
    else
      EXPECT_NE(result->exitCode, 0) << result->err;
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"long.ogg"});
    EXPECT_EQ(ReadBytes(Path("long.ogg")), older);
  }
}

// Everything a program writes to a terminal, with its exit status: Wine gives a program started
// on one a console.
Result RunOnTerminal(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Result result;
  if (pid < 0)
    return result;
  char buffer[4096];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;)
    result.err.append(buffer, static_cast<std::size_t>(got));
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return result;
}

// The progress line is drawn on a console, and only there: a redirected standard error gets
// the messages alone.
TEST_F(ExeCli, ShowsTheProgressLineOnAConsoleOnly) {
  Result console = RunOnTerminal(Command({"encode", "--test-signal", "20", "-o", "a.ogg"}));
  EXPECT_EQ(console.exitCode, 0) << console.err;
  EXPECT_TRUE(Contains(console.err, "[########")) << console.err;
  EXPECT_TRUE(Contains(console.err, "test-signal.wav")) << console.err;
  Result redirected = Run({"encode", "--test-signal", "20", "-o", "b.ogg"});
  EXPECT_EQ(redirected.exitCode, 0) << redirected.err;
  EXPECT_FALSE(Contains(redirected.err, "[#")) << redirected.err;
}

}  // namespace
}  // namespace exetest
