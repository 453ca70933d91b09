/*
 * Exercises player::PendingOutput, which holds an output back until Commit, and
 * player::IdentifyPath, against real files in a throwaway folder. The parameterised tests run once
 * with each Staging value and judge the result from outside, by contents, mode bits and the number
 * of entries left in the folder. An output that goes out of scope uncommitted must leave the
 * folder as it was, while a committed one takes the place of its target. The remaining tests cover
 * leftovers of ended processes, signals during an output, a missing folder and file identity.
 */
#include "system/files.h"
#include "system/interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Owns a unique folder and deletes it with its contents on destruction. The tests declare it
// before any PendingOutput, so the output is destroyed first and still finds its folder.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "files_test.XXXXXX").string();
    // mkdtemp fills in the six X's in place, which is why the pattern is a writable string and not
    // a literal.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Counts direct entries only: a subfolder is one entry whatever it holds, and names starting
  // with a dot count too, so a hidden leftover shows up.
  int entries() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(path_), {}));
  }

 private:
  std::string path_;
};

// A file that cannot be opened reads as an empty string, so expecting particular text also proves
// that the file is there.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Keeps the permission, set-ID and sticky bits and drops the file type, so the result compares
// directly with a value such as 0640.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Both ways of keeping an output until it is complete must behave the same to the outside.
class PendingOutputTest : public testing::TestWithParam<player::Staging> {};

INSTANTIATE_TEST_SUITE_P(Stagings, PendingOutputTest,
                         testing::Values(player::Staging::Unnamed, player::Staging::Named),
                         [](const auto& testInfo) {
                           return testInfo.param == player::Staging::Unnamed ? "Unnamed" : "Named";
                         });

TEST_P(PendingOutputTest, AnUncommittedOutputLeavesNothingAndChangesNothing) {
  TempFolder folder;
  const std::string path = folder.file("song.ogg");
  WriteText(path, "the older file");
  {
    // The inner scope ends without Commit, so the checks after it see what the destructor leaves
    // behind.
    player::PendingOutput output(path, GetParam());
    output.file().WriteAll("new bytes", 9);
    EXPECT_EQ(ReadText(path), "the older file");
    // Where the file system allows it, an output under way has no name at all.
    EXPECT_EQ(folder.entries(), GetParam() == player::Staging::Named ? 2 : 1);
  }
  EXPECT_EQ(ReadText(path), "the older file");
  EXPECT_EQ(folder.entries(), 1);
}

TEST_P(PendingOutputTest, CommitReplacesTheFileAndKeepsItsMode) {
  TempFolder folder;
  const std::string path = folder.file("song.ogg");
  WriteText(path, "old");
  // Set explicitly because the mode WriteText creates depends on the umask, and the test needs a
  // known one to find again after Commit.
  chmod(path.c_str(), 0640);
  player::PendingOutput output(path, GetParam());
  output.file().WriteAll("new", 3);
  output.Commit();
  EXPECT_EQ(ReadText(path), "new");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(folder.entries(), 1);
}

// mkstemp makes private files; a new output should be as readable as any other new file.
TEST_P(PendingOutputTest, ANewFileGetsTheModeTheUmaskAllows) {
  TempFolder folder;
  const std::string path = folder.file("fresh.ogg");
  // The umask can only be read by setting it, so it is put back at once. With a mask of 022 the
  // expected mode is 0666 & ~022 = 0644.
  mode_t mask = umask(0);
  umask(mask);
  player::PendingOutput output(path, GetParam());
  output.file().WriteAll("new", 3);
  output.Commit();
  EXPECT_EQ(ModeOf(path), 0666u & ~mask);
  EXPECT_EQ(ReadText(path), "new");
  EXPECT_EQ(folder.entries(), 1);
}

// The link stays a link, and the file it leads to, in a folder of its own, is the one replaced.
TEST_P(PendingOutputTest, ALinkedOutputReplacesTheFileTheLinkLeadsTo) {
  TempFolder folder;
  std::filesystem::create_directories(folder.file("store/deep"));
  WriteText(folder.file("store/deep/real.ogg"), "old");
  // Relative link targets are resolved from the link's own folder. song.ogg takes two hops,
  // through hop.ogg to real.ogg, while dangling.ogg names a file that does not exist yet in a
  // folder that does.
  ASSERT_EQ(symlink("store/deep/real.ogg", folder.file("hop.ogg").c_str()), 0);
  ASSERT_EQ(symlink("hop.ogg", folder.file("song.ogg").c_str()), 0);
  ASSERT_EQ(symlink("store/deep/absent.ogg", folder.file("dangling.ogg").c_str()), 0);
  for (const char* name : {"song.ogg", "dangling.ogg"}) {
    SCOPED_TRACE(name);
    player::PendingOutput output(folder.file(name), GetParam());
    output.file().WriteAll("new", 3);
    output.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file(name)));
    EXPECT_EQ(ReadText(folder.file(name)), "new");
  }
  EXPECT_EQ(ReadText(folder.file("store/deep/real.ogg")), "new");
  EXPECT_EQ(ReadText(folder.file("store/deep/absent.ogg")), "new");
  // Just real.ogg and absent.ogg: no passing name may stay behind in the folder where the
  // replacement happened.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("store/deep")), {}), 2);
  EXPECT_EQ(folder.entries(), 4);  // store and the three links
}

// A program killed between naming a replacement and renaming it onto its target leaves the
// passing name; the next output of that name clears it, and no one else's.
TEST(PendingOutput, ClearsPassingNamesOfProgramsThatAreGone) {
  TempFolder folder;
  const std::string path = folder.file("song.ogg");
  WriteText(path, "old");
  // Yields the ID of a process that has certainly ended. The child leaves through _exit so that it
  // runs none of the test program's cleanup, and waitpid reaps it, since an unreaped child would
  // still occupy its ID.
  pid_t gone = fork();
  if (gone == 0)
    _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stray = folder.file(".song.ogg." + std::to_string(gone) + "-0.new");
  const std::string alive = folder.file(".song.ogg." + std::to_string(getpid()) + "-0.new");
  const std::string other = folder.file(".other.ogg." + std::to_string(gone) + "-0.new");
  // Only the first name has both the same target and an ended process. The second carries this
  // running process's ID and the third belongs to another output, so both must survive.
  for (const std::string& name : {stray, alive, other})
    WriteText(name, "x");
  player::PendingOutput output(path, player::Staging::Unnamed);
  output.file().WriteAll("new", 3);
  output.Commit();
  EXPECT_EQ(ReadText(path), "new");
  EXPECT_FALSE(std::filesystem::exists(stray));
  EXPECT_TRUE(std::filesystem::exists(alive));
  EXPECT_TRUE(std::filesystem::exists(other));
}

// A second signal ends the program at once; a named output under way goes with it.
TEST(PendingOutput, ASecondSignalRemovesANamedOutputUnderWay) {
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(number);
    TempFolder folder;
    // The statement runs in a child process, and its exit code tells which step failed: 2 when the
    // named file is not there, 3 when the first signal was not recorded, 4 when the second did not
    // end the program. Success is 128 plus the signal, such as 130 for SIGINT (2). The folder
    // belongs to the parent, which can therefore count its entries afterwards.
    EXPECT_EXIT(
        {
          player::InstallInterruptHandlers();
          player::PendingOutput output(folder.file("song.ogg"), player::Staging::Named);
          if (folder.entries() != 1)
            _exit(2);
          raise(number);
          if (!player::InterruptRequested())
            _exit(3);
          raise(number);
          _exit(4);
        },
        testing::ExitedWithCode(128 + number), "");
    EXPECT_EQ(folder.entries(), 0);
  }
}

TEST(PendingOutput, ATargetFolderThatDoesNotExistIsAFileError) {
  TempFolder folder;
  try {
    player::PendingOutput output(folder.file("missing/song.ogg"));
    ADD_FAILURE() << "made an output in a folder that does not exist";
  } catch (const player::FileError& error) {
    // The message must quote the path as the caller gave it, and error() must keep the errno
    // value, so callers need not parse the text.
    EXPECT_NE(std::string(error.what()).find("cannot create " + folder.file("missing/song.ogg")),
              std::string::npos)
        << error.what();
    EXPECT_EQ(error.error(), ENOENT);
  }
}

TEST(FileIdentity, SeesTheSameFileUnderAnotherName) {
  TempFolder folder;
  WriteText(folder.file("a.wav"), "x");
  // A hard link gives one file two names, so the identities must match. c.wav has the same
  // contents but is a separate file, which shows that identity does not come from the bytes.
  ASSERT_EQ(link(folder.file("a.wav").c_str(), folder.file("b.wav").c_str()), 0);
  WriteText(folder.file("c.wav"), "x");
  EXPECT_EQ(player::IdentifyPath(folder.file("a.wav")), player::IdentifyPath(folder.file("b.wav")));
  EXPECT_EQ(player::IdentifyPath(folder.file("./a.wav")),
            player::IdentifyPath(folder.file("a.wav")));
  EXPECT_NE(player::IdentifyPath(folder.file("a.wav")), player::IdentifyPath(folder.file("c.wav")));
  EXPECT_EQ(player::IdentifyPath(folder.file("none.wav")), std::nullopt);
}

}  // namespace
