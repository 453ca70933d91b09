// A library encoded across machines with GNU parallel, as the README shows it: the commands run
// here, once with parallel's own "this machine" login and once through a stand-in for ssh that
// runs them in a home folder of their own, so that parallel copies each input there, brings the
// output back and cleans up, as it does with a second machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player/cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using playertest::DecodeWithVorbisfile;
using playertest::Result;

class AcrossMachines : public playertest::PlayerCli {
 protected:
  void SetUp() override {
    PlayerCli::SetUp();
    Result found = RunTool({"parallel", "--will-cite", "--version"});
    ASSERT_EQ(found.exitCode, 0) << "GNU parallel is missing: scripts/install-packages.sh test "
                                    "installs it";
    fs::create_directories(Path("library/album"));
    // Names with a space, as music libraries have, a subfolder, and inputs of two formats.
    names_ = {"01 first.wav", "02-second.wav", "album/03 third.flac"};
    for (const std::string& name : names_) {
      const int format = name.ends_with(".flac") ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                                 : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
      MakeSndfile("library/" + name, format, 2, 44100, 0.5);
    }
  }

  // Runs `line` with bash in the library folder, as a user would type it there.
  Result InLibrary(const std::string& line, const std::vector<std::string>& environment = {}) {
    playertest::Child::Setup setup;
    setup.environment = environment;
    return RunTool({"bash", "-c", "cd '" + Path("library") + "' && " + line}, setup);
  }

  std::string Inputs() const {
    std::string list;
    for (const std::string& name : names_)
      list += " '" + name + "'";
    return list;
  }

  std::string Encode() const {
    return "'" + program_ + "' encode --config-dir '" + config_ + "' -Q {}";
  }

  void ExpectEveryOutput() {
    for (const std::string& name : names_) {
      const std::string output =
          Path("library/" + fs::path(name).replace_extension(".ogg").string());
      SCOPED_TRACE(output);
      ExpectCleanDecode(output);
      EXPECT_EQ(DecodeWithVorbisfile(output).frames, 22050);
      EXPECT_TRUE(fs::exists(Path("library/" + name)));
      fs::remove(output);
    }
  }

  std::vector<std::string> names_;
};

TEST_F(AcrossMachines, ThisMachineAsParallelsLogin) {
  Result run = InLibrary("parallel --will-cite -S : " + Encode() + " :::" + Inputs());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  ExpectEveryOutput();
}

TEST_F(AcrossMachines, InputsSentAndOutputsReturnedThroughALogin) {
  // ssh's part: the host name goes, and the command runs in the "remote" home.
  const std::string ssh = Path("stand-in-ssh");
  const std::string remote = root_ + "/remote-home";
  fs::create_directories(remote);
  const std::string script =
      "#!/bin/sh\nshift\n[ \"$1\" = \"--\" ] && shift\ncd '" + remote + "' && exec sh -c \"$*\"\n";
  playertest::WriteBytes(ssh, playertest::Bytes(script.begin(), script.end()));
  fs::permissions(ssh, fs::perms::owner_all);
  // rsync 3.2.4 and later quote names for the remote shell themselves, and parallel quotes them
  // too; the older way of passing them keeps a name with a space one name. parallel quotes for
  // the login shell that SHELL names, so it must name the stand-in's sh: a test run with SHELL
  // unset or naming zsh would otherwise split those names on the "remote" side.
  Result run = InLibrary("parallel --will-cite --ssh '" + ssh +
                             "' -S 2/second-machine --transferfile {} --return {.}.ogg --cleanup "
                             "--env ROROVIDU_VORBIS_CPU " +
                             Encode() + " :::" + Inputs(),
                         {"RSYNC_OLD_ARGS=1", "ROROVIDU_VORBIS_CPU=baseline", "SHELL=/bin/sh"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  ExpectEveryOutput();
  // --cleanup took the copies away again, and the folders made for them.
  EXPECT_TRUE(fs::is_empty(remote)) << fs::directory_iterator(remote)->path();
}

}  // namespace
