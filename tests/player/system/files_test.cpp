#include "system/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "files_test.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  int entries() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(path_), {}));
  }

 private:
  std::string path_;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(PendingOutput, AnUncommittedOutputLeavesNothingAndChangesNothing) {
  TempFolder folder;
  const std::string path = folder.file("song.ogg");
  WriteText(path, "the older file");
  {
    player::PendingOutput output(path);
    output.file().WriteAll("new bytes", 9);
    EXPECT_EQ(ReadText(path), "the older file");
    EXPECT_EQ(folder.entries(), 2);
  }
  EXPECT_EQ(ReadText(path), "the older file");
  EXPECT_EQ(folder.entries(), 1);
}

TEST(PendingOutput, CommitReplacesTheFileAndKeepsItsMode) {
  TempFolder folder;
  const std::string path = folder.file("song.ogg");
  WriteText(path, "old");
  chmod(path.c_str(), 0640);
  player::PendingOutput output(path);
  output.file().WriteAll("new", 3);
  output.Commit();
  EXPECT_EQ(ReadText(path), "new");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(folder.entries(), 1);
}

// mkstemp makes private files; a new output should be as readable as any other new file.
TEST(PendingOutput, ANewFileGetsTheModeTheUmaskAllows) {
  TempFolder folder;
  const std::string path = folder.file("fresh.ogg");
  mode_t mask = umask(0);
  umask(mask);
  player::PendingOutput output(path);
  output.Commit();
  EXPECT_EQ(ModeOf(path), 0666u & ~mask);
}

TEST(PendingOutput, ATargetFolderThatDoesNotExistIsAFileError) {
  TempFolder folder;
  try {
    player::PendingOutput output(folder.file("missing/song.ogg"));
    ADD_FAILURE() << "made an output in a folder that does not exist";
  } catch (const player::FileError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot create " + folder.file("missing/song.ogg")),
              std::string::npos)
        << error.what();
    EXPECT_EQ(error.error(), ENOENT);
  }
}

TEST(FileIdentity, SeesTheSameFileUnderAnotherName) {
  TempFolder folder;
  WriteText(folder.file("a.wav"), "x");
  ASSERT_EQ(link(folder.file("a.wav").c_str(), folder.file("b.wav").c_str()), 0);
  WriteText(folder.file("c.wav"), "x");
  EXPECT_EQ(player::IdentifyPath(folder.file("a.wav")), player::IdentifyPath(folder.file("b.wav")));
  EXPECT_EQ(player::IdentifyPath(folder.file("./a.wav")),
            player::IdentifyPath(folder.file("a.wav")));
  EXPECT_NE(player::IdentifyPath(folder.file("a.wav")), player::IdentifyPath(folder.file("c.wav")));
  EXPECT_EQ(player::IdentifyPath(folder.file("none.wav")), std::nullopt);
}

}  // namespace
