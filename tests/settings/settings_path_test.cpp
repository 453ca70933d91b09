#include "settings/settings_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "framework/host_control.h"
#include "platform/win_text.h"
#include "settings/encoder_cfg.h"
#include "support/temp_settings_folder.h"
#include "vss/core.h"

namespace {

namespace fs = std::filesystem;

// A folder path of exactly `length` characters below `base`, in parts short enough for any file
// system.
std::string FolderOfLength(const std::string& base, std::size_t length) {
  std::string folder = base;
  while (folder.size() < length) {
    std::size_t part = std::min<std::size_t>(200, length - folder.size() - 1);
    if (length - (folder.size() + 1 + part) == 1)
      --part;
    folder += "/" + std::string(part, 'd');
  }
  return folder;
}

TEST(SettingsPath, SitsBesideTheHostsModuleFile) {
  support::TempSettingsFolder folder;
  rorovidu::BuildSettingsPath();
  EXPECT_EQ(std::string(rorovidu::settingsPath), folder.cfgPath());

  CoreSetSettingsFolder("/");
  rorovidu::BuildSettingsPath();
  EXPECT_STREQ(rorovidu::settingsPath, "/Encoder.cfg");
}

class LongHostPath : public ::testing::TestWithParam<std::size_t> {};

// Around the edge of the buffer: the full path when "/Encoder.cfg" and its NUL fit in 1024
// bytes, otherwise nothing, whether or not the host's own path still fitted.
TEST_P(LongHostPath, GivesTheWholePathOrNone) {
  support::TempSettingsFolder base;
  const std::string folder = FolderOfLength(base.path(), GetParam());
  ASSERT_EQ(folder.size(), GetParam());
  CoreSetSettingsFolder(folder.c_str());
  rorovidu::BuildSettingsPath();
  const std::string expected = support::InFolder(folder, "Encoder.cfg");
  EXPECT_EQ(std::string(rorovidu::settingsPath), expected.size() < 1024 ? expected : "");
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongHostPath,
                         ::testing::Values(1000, 1011, 1012, 1013, 1014, 1015, 1100, 4000));

class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// A path cut to just the file name would be relative, and the settings would follow whatever
// folder the host happens to run in.
TEST(SettingsPath, TooLongHostPathNeverFallsBackToTheWorkingFolder) {
  support::TempSettingsFolder work;
  work.writeCfg("[aotuvEncoder]\r\nBitrate=64\r\n");
  const WorkingFolder inWork(work.path());
  CoreSetSettingsFolder(FolderOfLength(work.path(), 1100).c_str());
  rorovidu::BuildSettingsPath();
  ASSERT_STREQ(rorovidu::settingsPath, "");

  const std::unique_ptr<VorbisEncParam, void (*)(void*)> param(rorovidu::ReadEncoderCfg(),
                                                               CoreFree);
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->Bitrate, 128);
  rorovidu::WriteEncoderCfg(*param);
  EXPECT_EQ(work.readCfg(), "[aotuvEncoder]\r\nBitrate=64\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1);
}

// A folder named in code page 932 whose last character ends in 0x5C, the byte of '\': the
// settings are read from the file inside it, and OK writes them there, not beside the folder
// under a name that runs the folder's into the file's.
TEST(SettingsPath, FolderNamedInCodePage932HoldsTheFile) {
  ASSERT_TRUE(SetAnsiCodePage("CP932"));
  support::TempSettingsFolder base;
  // 新規フォルダ, then 表 95 5C, ソ 83 5C, 予 97 5C, 能 94 5C or 十 8F 5C.
  const std::string stem = "\x90\x56\x8B\x4B\x83\x74\x83\x48\x83\x8B\x83\x5F";
  for (const char* last : {"\x95\x5C", "\x83\x5C", "\x97\x5C", "\x94\x5C", "\x8F\x5C"}) {
    const std::string folder = support::InFolder(base.path(), stem + last);
    SCOPED_TRACE(testing::PrintToString(folder));
    CoreSetSettingsFolder(folder.c_str());
    rorovidu::BuildSettingsPath();
    const std::string cfg = support::InFolder(folder, "Encoder.cfg");
    ASSERT_EQ(std::string(rorovidu::settingsPath), cfg);

    support::WriteFileBytes(cfg, "[aotuvEncoder]\r\nBitrate=64\r\n");
    std::unique_ptr<VorbisEncParam, void (*)(void*)> param(rorovidu::ReadEncoderCfg(), CoreFree);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->Bitrate, 64) << "the file inside the folder was not read";

    param->Bitrate = 192;
    param->MaxBitrate = 192;
    rorovidu::WriteEncoderCfg(*param);
    EXPECT_NE(support::ReadFileBytes(cfg).find("Bitrate=192\r\n"), std::string::npos);
  }
  // Only the five folders: no settings file ran into the folder above them.
  EXPECT_EQ(std::distance(fs::directory_iterator(base.path()), fs::directory_iterator()), 5);
  ASSERT_TRUE(SetAnsiCodePage(nullptr));
}

}  // namespace
