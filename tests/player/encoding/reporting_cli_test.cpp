// What the program tells the user: a summary of each file and of the run, and a warning about a
// settings file it cannot use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "player/child_process.h"
#include "player/cli_fixture.h"

namespace {

using playertest::Bytes;
using playertest::Contains;
using playertest::DecodeWithVorbisfile;
using playertest::PlayerCli;
using playertest::Result;
using playertest::WriteBytes;
namespace fs = std::filesystem;

// "out.ogg: 1.00 s, 7.8 kB, 62.6 kbps, 31.4x real time"
const std::regex kJobLine(
    R"((\S+): ([0-9.]+) s, ([0-9.]+) kB, ([0-9.]+) kbps, ([0-9.]+)x real time)");

// The file that is not audio stands between two good ones, so the test also shows that a failure
// does not stop the run but does turn the exit code to 1. One job at a time keeps the lines in
// input order.
TEST_F(PlayerCli, VerboseSummarisesEachFileAndTheRun) {
  MakeWav("one.wav", 1.0);
  MakeWav("two.wav", 2.5, 1);
  const std::string text = "no audio here\n";
  WriteBytes(Path("notes.wav"), Bytes(text.begin(), text.end()));
  fs::create_directories(Path("out"));
  Result result = Run({"encode", "-v", "-j", "1", "-o", Path("out"), Path("one.wav"),
                       Path("notes.wav"), Path("two.wav")});
  EXPECT_EQ(result.exitCode, 1);
  std::vector<std::string> lines;
  // Only text closed by a newline counts as a line; an unfinished tail would be left out.
  for (std::size_t start = 0, end; (end = result.err.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(result.err.substr(start, end - start));
  // This has to stop the test on failure, because the fixed indexes below would run past a shorter
  // vector.
  ASSERT_EQ(lines.size(), 4u) << result.err;
  EXPECT_EQ(lines[1].rfind("rorovidu: " + Path("notes.wav") + ": ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[3], "2 encoded, 1 failed");
  const struct {
    // Refers into the vector above, which must therefore not grow while the table is in use.
    const std::string& line;
    const char* output;
    double seconds;
  } jobs[] = {{lines[0], "out/one.ogg", 1.0}, {lines[2], "out/two.ogg", 2.5}};
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.line);
    std::smatch match;
    // The whole line has to match, and only with a size in kB, so both outputs must stay between
    // about 1 kB and 1 MB.
    ASSERT_TRUE(std::regex_match(job.line, match, kJobLine));
    EXPECT_EQ(match[1].str(), Path(job.output));
    EXPECT_DOUBLE_EQ(std::stod(match[2].str()), job.seconds);
    const double bytes = static_cast<double>(fs::file_size(Path(job.output)));
    // Rounding to one decimal moves a figure by up to 0.05, as when 7849 bytes print as 7.8 kB;
    // the last 0.001 leaves room for floating-point error.
    EXPECT_NEAR(std::stod(match[3].str()), bytes / 1000, 0.051);
    // The bitrate counts the whole file, container included: 7825 bytes for 1 s make 62.6 kbps.
    EXPECT_NEAR(std::stod(match[4].str()), bytes * 8 / job.seconds / 1000, 0.051);
    // The speed depends on the machine, so it need only be above zero.
    EXPECT_GT(std::stod(match[5].str()), 0);
  }
}

TEST_F(PlayerCli, SummarisesOnATerminalUnlessQuiet) {
  const std::string input = MakeWav("song.wav", 1.0);
  struct Case {
    std::vector<std::string> options;
    bool summary;
  };
  // With both options given, the request for detail wins over the one for quiet.
  const Case cases[] = {
      {{}, true},
      {{"-Q"}, false},
      {{"--quiet"}, false},
      {{"-Q", "--verbose"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::string line;
    std::vector<std::string> arguments{"encode", "-o", Path("song.ogg")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(input);
    // The command travels as one string that a shell splits again, so each argument is put in
    // single quotes. An argument that itself holds a single quote would break this.
    for (const std::string& argument : Command(arguments))
      line += "'" + argument + "' ";
    // script gives the program a terminal of its own; what the terminal shows comes out.
    Result shown = RunTool({"script", "-qefc", line, "/dev/null"});
    // The -e option makes script return the exit code of the program it ran, not its own.
    EXPECT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    // Looks for a part of the output, since the terminal ends lines with a carriage return as well
    // and may show other text.
    EXPECT_EQ(Contains(shown.out, Path("song.ogg") + ": 1.00 s, "), c.summary) << shown.out;
    EXPECT_EQ(Contains(shown.out, "1 encoded, 0 failed"), c.summary) << shown.out;
  }
  // Elsewhere only when asked: a script reading standard error sees nothing on success.
  Result plain = Run({"encode", "-o", Path("song.ogg"), input});
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.err, "");
}

// Each case puts something unusable at the settings path, then checks that encoding and showing
// the settings both succeed with the defaults. Comparing the whole of standard error proves that
// the warning comes exactly once.
TEST_F(PlayerCli, ASettingsFileThatCannotBeUsedIsNamedOnceAndTheDefaultsServe) {
  const std::string settings = config_ + "/Encoder.cfg";
  const std::string input = MakeWav("song.wav", 0.5);
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
    const char* problem;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& path) { fs::create_directories(path); },
       "is not a regular file"},
      {"a named pipe", [](const std::string& path) { mkfifo(path.c_str(), 0644); },
       "is not a regular file"},
      {"binary",
       [](const std::string& path) {
         WriteBytes(path, {'[', 'a', 'o', 't', 'u', 'v', ']', 0, 0xFF, 0x13, '\n'});
       },
       "is not a text file"},
      {"too large",
       [](const std::string& path) {
         // The file must exist before it can be resized. Growing it to 64 * 1048576 + 1 = 67108865
         // bytes writes no data of that length.
         WriteBytes(path, {'[', 'x', ']', '\n'});
         fs::resize_file(path, (64u << 20) + 1);
       },
       "is too large for a settings file (67108865 bytes)"},
      // The encoder reads the mark as part of the first line and so misses its section.
      {"a UTF-8 byte-order mark",
       [](const std::string& path) {
         // The temporary stream closes at the end of the statement, so the text is on disk before
         // the program starts.
         std::ofstream(path) << "\xEF\xBB\xBF[aotuvEncoder]\r\nBitrate=192\r\n";
       },
       "starts with a UTF-8 byte-order mark, which hides its [aotuvEncoder] section from the "
       "encoder (save it without the mark)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(settings);
    const std::string warning =
        "rorovidu: warning: " + settings + " " + c.problem + "; the default settings are used\n";
    Result encoded = Run({"encode", "-o", Path("song.ogg"), input});
    EXPECT_EQ(encoded.exitCode, 0) << encoded.err;
    EXPECT_EQ(encoded.err, warning);
    // The case with the byte-order mark asks for 192, so 128 kbps here shows that nothing of the
    // file was used.
    EXPECT_EQ(DecodeWithVorbisfile(Path("song.ogg")).nominalBitrate, 128000);
    Result shown = Run({"settings", "--show"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.err, warning);
    EXPECT_TRUE(Contains(shown.out, "Bitrate=128\n")) << shown.out;
    // The next case needs a free path: opening a leftover named pipe for writing would block, and
    // a leftover folder cannot be opened as a file.
    fs::remove_all(settings);
  }
  // A file the user may not read. Root reads every file, so the program then runs as nobody,
  // with a settings folder nobody may enter but not read from.
  std::ofstream(settings) << "[aotuvEncoder]\nBitrate=192\n";
  chmod(settings.c_str(), 0);
  // The test signal and /dev/null spare this run the test folder, where the other user could
  // neither read an input nor create an output.
  std::vector<std::string> command = Command({"encode", "--test-signal", "0.5", "-o", "/dev/null"});
  if (geteuid() == 0) {
    // The execute bit alone lets others pass through to a known path, so the refusal comes from
    // the mode of the settings file itself.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(config_, fs::perms::owner_all | fs::perms::others_exec);
    // Clearing the supplementary groups keeps root's group rights from reaching the program.
    command.insert(command.begin(),
                   {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  Result unreadable = RunTool(command);
  EXPECT_EQ(unreadable.exitCode, 0) << unreadable.err;
  EXPECT_EQ(unreadable.err,
            "rorovidu: warning: " + settings +
                " cannot be read (Permission denied); the default settings are used\n");
  // A file with mode 0 could not be reopened for writing by an ordinary user, so it is removed and
  // created afresh.
  fs::remove(settings);

  // A usable file, and none at all, say nothing.
  std::ofstream(settings) << "[aotuvEncoder]\nBitrate=192\n";
  EXPECT_EQ(Run({"encode", "-o", Path("song.ogg"), input}).err, "");
  fs::remove(settings);
  EXPECT_EQ(Run({"encode", "-o", Path("song.ogg"), input}).err, "");
}

}  // namespace
