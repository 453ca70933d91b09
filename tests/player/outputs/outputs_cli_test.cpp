// What the program does to the files it writes and to those already there: a stopped encoding
// leaves nothing behind, however it is stopped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "player/child_process.h"
#include "player/cli_fixture.h"
#include "player/wav_bytes.h"

namespace {

using playertest::Bytes;
using playertest::Child;
using playertest::Contains;
using playertest::DecodeWithVorbisfile;
using playertest::PlayerCli;
using playertest::ReadBytes;
using playertest::ReadText;
using playertest::Result;
using playertest::WriteBytes;
namespace fs = std::filesystem;

// A reader that stops early (head, a player quitting) closes the pipe; the program says so
// rather than vanish with the status of SIGPIPE alone.
TEST_F(PlayerCli, AClosedOutputPipeIsSaid) {
  // Noise, so the stream is larger than what the pipe holds before its reader takes any.
  Bytes noise(4 * 44100 * 8);
  std::uint32_t state = 1;
  for (std::uint8_t& byte : noise) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  const std::string input = Path("noise.wav");
  WriteBytes(input, playertest::WavBuilder()
                        .chunk("fmt ", playertest::FormatBody(1, 2, 44100, 16))
                        .chunk("data", noise)
                        .build());
  std::string command;
  for (const std::string& word : Command({"encode", "-o", "-", input}))
    command += "'" + word + "' ";
  Result result = RunTool({"bash", "-c",
                           command + "2>" + Path("err.txt") +
                               " | head -c 10 >/dev/null; "
                               "echo ${PIPESTATUS[0]}"});
  EXPECT_EQ(result.out, std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_TRUE(Contains(ReadText(Path("err.txt")), "output pipe closed"))
      << ReadText(Path("err.txt"));
}

TEST_F(PlayerCli, EveryTerminationSignalLeavesNoFileAndTheOlderOutputAsItWas) {
  struct Case {
    const char* name;
    std::vector<int> signals;  // sent back to back
  };
  const Case cases[] = {
      {"Ctrl-C", {SIGINT}},   {"Ctrl-C twice", {SIGINT, SIGINT}},
      {"SIGTERM", {SIGTERM}}, {"SIGHUP from a closed terminal", {SIGHUP}},
      {"SIGQUIT", {SIGQUIT}}, {"SIGTERM, then SIGHUP", {SIGTERM, SIGHUP}},
      {"SIGPIPE", {SIGPIPE}},
  };
  const std::string large = MakeWav("large.wav", 120.0);
  for (const char* riff : {"", "--riff"}) {
    const std::string output = Path(*riff ? "out.wav" : "out.ogg");
    WriteBytes(output, {'o', 'l', 'd'});
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + riff);
      // -f: the older file is no Ogg Vorbis, so only forced would it be replaced.
      std::vector<std::string> arguments{"encode", "-f", "-o", output, large};
      if (*riff)
        arguments.insert(arguments.begin() + 1, riff);
      Child child(Command(arguments), root_ + "/run", {});
      ASSERT_TRUE(AwaitOutputUnderWay(child.pid(), large)) << "the encoding never began";
      for (int number : c.signals)
        child.Signal(number);
      Result result = child.Wait();
      // Signals pending together arrive lowest number first, so either may be the one that ends it.
      std::vector<int> statuses;
      for (int number : c.signals)
        statuses.push_back(128 + number);
      EXPECT_THAT(statuses, testing::Contains(result.exitCode)) << result.err;
      EXPECT_EQ(ReadText(output), "old");
      EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"large.wav", fs::path(output).filename()}));
      // A stray file would otherwise show again in every case that follows.
      for (const std::string& name : WorkFiles()) {
        if (name != "large.wav" && name != fs::path(output).filename())
          fs::remove(Path(name));
      }
    }
    fs::remove(output);
  }
}

// The output has no name until it is complete, so not even a signal that cannot be caught leaves
// a stray file.
TEST_F(PlayerCli, AKilledEncodingLeavesNoFile) {
  const std::string large = MakeWav("large.wav", 120.0);
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "replacing an output" : "a new output");
    if (existing)
      WriteBytes(Path("out.ogg"), {'o', 'l', 'd'});
    Child child(Command({"encode", "-f", "-o", Path("out.ogg"), large}), root_ + "/run", {});
    ASSERT_TRUE(AwaitOutputUnderWay(child.pid(), large)) << "the encoding never began";
    child.Signal(SIGKILL);
    EXPECT_EQ(child.Wait().exitCode, 1000 + SIGKILL);
    if (existing) {
      EXPECT_EQ(ReadText(Path("out.ogg")), "old");
      EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"large.wav", "out.ogg"}));
    } else {
      EXPECT_EQ(WorkFiles(), std::vector<std::string>{"large.wav"});
    }
  }
}

TEST_F(PlayerCli, ReplacesOnlyOlderOggVorbisOutputsUnlessForced) {
  const std::string input =
      MakeSndfile("track1.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 0.5);
  ASSERT_EQ(Run({"encode", "-o", Path("older.ogg"), input}).exitCode, 0);
  ASSERT_EQ(Run({"encode", "--riff", "-o", Path("older.wav"), input}).exitCode, 0);
  const Bytes plainOgg = ReadBytes(Path("older.ogg"));
  const Bytes wrappedOgg = ReadBytes(Path("older.wav"));
  const Bytes pcmMaster = ReadBytes(MakeWav("master.wav", 0.2));
  const Bytes flac =
      ReadBytes(MakeSndfile("master.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, 0.2));
  const std::string text = "my notes\n";
  struct Case {
    const char* name;
    const char* output;
    Bytes existing;
    mode_t mode;
    const char* refusal;  // nothing: replaced without asking
  };
  const Case cases[] = {
      {"an older plain output", "track1.ogg", plainOgg, 0644, nullptr},
      {"an older RIFF output", "track1.wav", wrappedOgg, 0644, nullptr},
      {"a PCM master beside the input", "track1.wav", pcmMaster, 0644, "is no Ogg Vorbis file"},
      {"a FLAC file", "track1.ogg", flac, 0644, "is no Ogg Vorbis file"},
      {"a text file", "track1.ogg", Bytes(text.begin(), text.end()), 0644, "is no Ogg Vorbis file"},
      {"an empty file", "track1.ogg", {}, 0644, "is no Ogg Vorbis file"},
      {"a read-only older output", "track1.ogg", plainOgg, 0444, "is read-only"},
      {"a read-only RIFF output", "track1.wav", wrappedOgg, 0444, "is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = Path(c.output);
    const bool riff = fs::path(c.output).extension() == ".wav";
    for (bool force : {false, true}) {
      fs::remove(output);
      WriteBytes(output, c.existing);
      chmod(output.c_str(), c.mode);
      std::vector<std::string> arguments{"encode", input};
      if (riff)
        arguments.insert(arguments.begin() + 1, "--riff");
      if (force)
        arguments.insert(arguments.begin() + 1, "-f");
      Result result = Run(arguments);
      if (c.refusal && !force) {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "rorovidu: " + input + ": " + output + " already exists and " +
                                  c.refusal + "; --force (-f) replaces it\n");
        EXPECT_EQ(ReadBytes(output), c.existing);
      } else {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(DecodeWithVorbisfile(output).frames, 22050);
        // A replaced file keeps its mode.
        struct stat info {};
        stat(output.c_str(), &info);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
      }
    }
    fs::remove(output);
  }
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"master.flac", "master.wav", "older.ogg",
                                                   "older.wav", "track1.flac"}));
}

TEST_F(PlayerCli, UnwrapReplacesOnlyOggVorbisUnlessForced) {
  ASSERT_EQ(Run({"encode", "--riff", "-o", Path("wrapped.wav"), MakeWav("song.wav", 0.5)}).exitCode,
            0);
  ASSERT_EQ(Run({"unwrap", Path("wrapped.wav"), Path("older.ogg")}).exitCode, 0);
  const Bytes master = ReadBytes(Path("song.wav"));
  // An older stream is replaced; the PCM master named as output only when forced.
  EXPECT_EQ(Run({"unwrap", Path("wrapped.wav"), Path("older.ogg")}).exitCode, 0);
  Result refused = Run({"unwrap", Path("wrapped.wav"), Path("song.wav")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err,
            "rorovidu: " + Path("wrapped.wav") + ": " + Path("song.wav") +
                " already exists and is no Ogg Vorbis file; --force (-f) replaces it\n");
  EXPECT_EQ(ReadBytes(Path("song.wav")), master);
  Result forced = Run({"unwrap", "-f", Path("wrapped.wav"), Path("song.wav")});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(DecodeWithVorbisfile(Path("song.wav")).frames, 22050);
}

// A link given as output stays a link: the file it leads to is replaced, in its own folder,
// under the same rules as any file.
TEST_F(PlayerCli, FollowsALinkedOutputToTheFileItLeadsTo) {
  const std::string input = MakeWav("song.wav", 0.5);
  const std::string store = root_ + "/store";
  fs::create_directories(store);
  ASSERT_EQ(Run({"encode", "-o", store + "/kept.ogg", input}).exitCode, 0);
  MakeWav("master.wav", 0.2);
  fs::rename(Path("master.wav"), store + "/master.wav");
  fs::create_symlink(store + "/kept.ogg", Path("song.ogg"));
  fs::create_symlink("../store/master.wav", Path("master-link.ogg"));
  fs::create_symlink("../store/new.ogg", Path("dangling.ogg"));

  for (const char* link : {"song.ogg", "dangling.ogg"}) {
    SCOPED_TRACE(link);
    Result result = Run({"encode", "-o", Path(link), MakeWav("short.wav", 0.25)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(Path(link)));
    EXPECT_EQ(DecodeWithVorbisfile(Path(link)).frames, 11025);
  }
  EXPECT_EQ(DecodeWithVorbisfile(store + "/kept.ogg").frames, 11025);
  EXPECT_EQ(DecodeWithVorbisfile(store + "/new.ogg").frames, 11025);

  const Bytes master = ReadBytes(store + "/master.wav");
  Result refused = Run({"encode", "-o", Path("master-link.ogg"), input});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Contains(refused.err, "master-link.ogg already exists and is no Ogg Vorbis file"))
      << refused.err;
  EXPECT_EQ(ReadBytes(store + "/master.wav"), master);
  EXPECT_EQ(std::distance(fs::directory_iterator(store), {}), 3);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"dangling.ogg", "master-link.ogg", "short.wav",
                                                   "song.ogg", "song.wav"}));
}

// Every output is checked before the first encoding starts, so a refusal never comes after
// minutes of work on the others.
TEST_F(PlayerCli, RefusesBeforeAnyEncodingStarts) {
  MakeWav("a.wav", 0.2);
  MakeWav("b.wav", 0.2);
  WriteBytes(Path("b.ogg"), {'k', 'e', 'e', 'p'});
  Result result = Run({"encode", "-j", "1", Path("b.wav"), Path("a.wav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(Contains(result.err, Path("b.ogg") + " already exists")) << result.err;
  EXPECT_EQ(ReadText(Path("b.ogg")), "keep");
  EXPECT_EQ(DecodeWithVorbisfile(Path("a.ogg")).frames, 8820);
}

// A trailing separator names a folder: it is made with its parents, as oggenc makes it, and takes
// the outputs of one input or of several. Without one a missing name is a file, which several
// inputs cannot share; a file where the folder should be is said as such.
TEST_F(PlayerCli, AnOutputNameEndingInASeparatorIsAFolderMadeWithItsParents) {
  const std::string one = MakeWav("one.wav", 0.2);
  const std::string two = MakeWav("two.wav", 0.2);
  WriteBytes(Path("plain"), {'x'});
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> outputs;  // expected afterwards, below the work folder
    const char* message;
  };
  const Case cases[] = {
      {"one input", {"-o", Path("new/deeper/"), one}, 0, {"new/deeper/one.ogg"}, ""},
      {"two inputs", {"-o", Path("made/"), one, two}, 0, {"made/one.ogg", "made/two.ogg"}, ""},
      {"two inputs, no separator",
       {"-o", Path("missing"), one, two},
       2,
       {},
       "ending in / makes it if missing"},
      {"a file in the way", {"-o", Path("plain/"), one}, 1, {}, "cannot create the folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"encode"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Result result = Run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
    for (const std::string& output : c.outputs)
      EXPECT_EQ(DecodeWithVorbisfile(Path(output)).frames, 8820) << output;
  }
  EXPECT_FALSE(fs::exists(Path("missing")));
}

// A tagged encoding to standard output is written to a scratch file first. That file is the
// run's own: nothing planted in the temporary folder is followed or written, two runs at once
// each get their own stream back, and no way of ending a run leaves the file behind.
TEST_F(PlayerCli, TaggedOutputToAStreamHasAScratchFileOfItsOwn) {
  const std::string tmp = Path("tmp");
  fs::create_directories(tmp);
  // The name such a file once had, planted as a link into a folder that does not exist.
  fs::create_symlink(root_ + "/nowhere/planted.ogg", tmp + "/rorovidu-output.ogg");
  const std::string input = MakeWav("song.wav", 8.0);
  Child::Setup setup;
  setup.environment = {"TMPDIR=" + tmp};
  auto encode = [&](const char* run, const char* title, const std::string& from) {
    return std::make_unique<Child>(
        Command({"encode", "-c", std::string("MOOD=") + title, "-o", "-", from}), root_ + "/" + run,
        setup);
  };
  std::unique_ptr<Child> first = encode("first", "First", input);
  std::unique_ptr<Child> second = encode("second", "Second", input);
  for (auto [child, title] : {std::pair{first.get(), "First"}, std::pair{second.get(), "Second"}}) {
    SCOPED_TRACE(title);
    Result result = child->Wait();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string output = Path(std::string(title) + ".ogg");
    WriteBytes(output, Bytes(result.out.begin(), result.out.end()));
    const playertest::Decoded decoded = DecodeWithVorbisfile(output);
    EXPECT_EQ(decoded.frames, 8 * 44100);
    EXPECT_THAT(decoded.comments, testing::Contains("MOOD=" + std::string(title)));
    fs::remove(output);
  }
  EXPECT_FALSE(fs::exists(root_ + "/nowhere"));

  const std::string large = MakeWav("large.wav", 120.0);
  std::unique_ptr<Child> killed = encode("killed", "Killed", large);
  ASSERT_TRUE(AwaitOutputUnderWay(killed->pid(), large)) << "the encoding never began";
  killed->Signal(SIGKILL);
  EXPECT_EQ(killed->Wait().exitCode, 1000 + SIGKILL);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"rorovidu-output.ogg"});
  EXPECT_EQ(fs::read_symlink(tmp + "/rorovidu-output.ogg"), root_ + "/nowhere/planted.ogg");
}

// Ogg Vorbis data on a terminal is noise that can upset it: encode -o - and unwrap's "-" both
// refuse, and write nothing there.
TEST_F(PlayerCli, StreamsAreNeverWrittenToATerminal) {
  const std::string input = MakeWav("song.wav", 0.2);
  ASSERT_EQ(Run({"encode", "--riff", "-o", Path("wrapped.wav"), input}).exitCode, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"encode", "-o", "-", input},
      {"unwrap", Path("wrapped.wav"), "-"},
  };
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    std::string line;
    for (const std::string& argument : Command(arguments))
      line += "'" + argument + "' ";
    // script gives the program a terminal of its own; what the terminal shows comes out.
    Result shown = RunTool({"script", "-qefc", line, "/dev/null"});
    EXPECT_EQ(shown.exitCode, 1) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "standard output is a terminal")) << shown.out;
    EXPECT_FALSE(Contains(shown.out, "OggS")) << shown.out;
  }
  // Through a pipe the same unwrap writes the stream.
  Result piped = Run({"unwrap", Path("wrapped.wav"), "-"});
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out.rfind("OggS", 0), 0u);
  WriteBytes(Path("piped.ogg"), Bytes(piped.out.begin(), piped.out.end()));
  EXPECT_EQ(DecodeWithVorbisfile(Path("piped.ogg")).frames, 8820);
}

}  // namespace
