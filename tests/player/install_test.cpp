// The installed program: 'cmake --install' into a prefix gives a tree that works on its own,
// wherever it is moved, with its man page and its bash completion.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "cli_fixture.h"

namespace {

using playertest::Child;
using playertest::Contains;
using playertest::ReadText;
using playertest::Result;
namespace fs = std::filesystem;

// Gives each test a fresh folder of its own in the system's temporary directory and deletes it
// with all its contents afterwards. The install prefix, the moved tree, the config folder and the
// encoded file lie below it, so nothing has to be removed by hand.
class Installed : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string rather than
    // a literal.
    std::string pattern = (fs::temp_directory_path() / "install_test.XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(root_); }

  // Waits for the command to end before returning, so a later step can rely on the files an
  // earlier one wrote.
  Result Run(const std::vector<std::string>& command) {
    Child child(command, root_ + "/run", {});
    return child.Wait();
  }

  std::string root_;
};

TEST_F(Installed, IsAMovableTreeWithTheModuleItsLibrariesAManPageAndACompletion) {
  const std::string first = root_ + "/first";
  Result install = Run({ROROVIDU_CMAKE, "--install", ROROVIDU_BUILD_DIR, "--prefix", first});
  // The rest of the test needs the installed tree, so a failed install ends it here.
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  const std::vector<std::string> binaries = {"bin/rorovidu",
                                             "lib/rorovidu/RoRovidu.vss",
                                             "lib/rorovidu/libRKLibCore.so",
                                             "lib/rorovidu/libRKAFLib.so",
                                             "lib/rorovidu/libvssuser.so",
                                             "lib/rorovidu/libvssuser_gtk.so"};
  for (const std::string& name : binaries) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(first + "/" + name));
    // Every library is found relative to the file that needs it, never in the build tree.
    Result dynamic = Run({"readelf", "-d", first + "/" + name});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err;
    // The dynamic loader replaces $ORIGIN with the folder of the file that holds the entry.
    // readelf prints a search path in square brackets, so the bracket in the text makes $ORIGIN
    // the start of that path.
    EXPECT_TRUE(Contains(dynamic.out, "[$ORIGIN")) << dynamic.out;
    EXPECT_FALSE(Contains(dynamic.out, ROROVIDU_BUILD_DIR)) << dynamic.out;
  }

  const std::string moved = root_ + "/moved";
  // After the rename nothing is left at the first prefix, so a path to it fixed at install time
  // would fail in the runs below.
  fs::rename(first, moved);
  const std::string program = moved + "/bin/rorovidu";
  Result encoded = Run({program, "encode", "--config-dir", root_ + "/config", "--test-signal", "1",
                        "-o", root_ + "/signal.ogg"});
  ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
  // One second of test signal at 44100 Hz is 44100 frames, so the count also shows that the end
  // was not cut off.
  EXPECT_EQ(playertest::DecodeWithVorbisfile(root_ + "/signal.ogg").frames, 44100);
  Result info = Run({program, "info"});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_TRUE(Contains(info.out, "  ABFW  .ogg  ")) << info.out;

  // The man page is the program's help: the general text and every command's options.
  const std::string page = ReadText(moved + "/share/man/man1/rorovidu.1");
  // rfind from position 0 can match only at the very start, so the roff comment has to open the
  // page.
  EXPECT_EQ(page.rfind(".\\\" DO NOT MODIFY THIS FILE!", 0), 0u) << page.substr(0, 200);
  EXPECT_TRUE(Contains(page, ".TH ROROVIDU \"1\"")) << page.substr(0, 400);
  for (const char* part :
       {"ENCODE COMMAND", "SETTINGS COMMAND", "INFO COMMAND", "UNWRAP COMMAND", "\\-\\-force",
        "\\-\\-config\\-dir", ".SH FILES", ".SH ENVIRONMENT", ".SH EXAMPLES", ".SH \"EXIT STATUS\"",
        "ROROVIDU_VORBIS_CPU", "ROROVIDU_CONFIG_DIR", "TMPDIR", "Encoder.cfg"}) {
    EXPECT_TRUE(Contains(page, part)) << part;
  }

  // The completion offers the commands, and a command's options as the program lists them.
  const std::string completion = moved + "/share/bash-completion/completions/rorovidu";
  // The words become bash's COMP_WORDS and the last one is completed: "rorovidu se" gives two
  // words, so COMP_CWORD is 1 and points at "se". Rows that complete options or their values name
  // the program by its moved path.
  const struct {
    std::string words;
    const char* offered;
  } cases[] = {
      {"rorovidu se", "settings"},
      {program + " encode --for", "--force"},
      {program + " settings --sh", "--show"},
      {program + " encode -b 9", "96"},
      {"rorovidu help un", "unwrap"},
      {program + " encode --raw-e", "--raw-endianness"},
      {program + " encode --name-r", "--name-remove --name-replace"},
      {program + " encode -B 2", "24"},
      {program + " encode -M 35", "352"},
      {program + " unwrap --fo", "--force"},
      {program + " info --con", "--config-dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Result offered = Run({"bash", "-c",
                          "source '" + completion + "'; COMP_WORDS=(" + c.words +
                              "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _rorovidu; "
                              "echo \"${COMPREPLY[*]}\""});
    EXPECT_EQ(offered.exitCode, 0) << offered.err;
    // The candidates are joined by spaces and compared whole, so an extra one, a missing one or
    // another order fails.
    EXPECT_EQ(offered.out, std::string(c.offered) + "\n");
  }
}

}  // namespace
