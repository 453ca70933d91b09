// What the program does to the files it writes and to those already there: a stopped encoding
// leaves nothing behind, however it is stopped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "cli_fixture.h"

namespace {

using playertest::Child;
using playertest::PlayerCli;
using playertest::ReadText;
using playertest::Result;
using playertest::WriteBytes;
namespace fs = std::filesystem;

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
      std::vector<std::string> arguments{"encode", "-o", output, large};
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
    Child child(Command({"encode", "-o", Path("out.ogg"), large}), root_ + "/run", {});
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

}  // namespace
