#include <gtest/gtest.h>
#include <stdlib.h>

#if defined(_WIN32)
#include <shlobj.h>
#include <windows.h>
#endif

#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>

#include "framework/ansi_charset.h"
#endif

#include "framework/host_control.h"
#include "support/temp_settings_folder.h"
#include "vss/core.h"
#include "vss/result_codes.h"

namespace {

namespace fs = std::filesystem;

struct SplitCase {
  const char* path;
  VssULong offset;
  friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }
};

class CoreSplitPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CoreSplitPathTest, OffsetPointsAfterTheLastSeparator) {
  VssULong offset = 0xDEADu;
  EXPECT_EQ(CoreSplitPath(GetParam().path, &offset, nullptr), VSS_OK);
  EXPECT_EQ(offset, GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Paths, CoreSplitPathTest,
                         ::testing::Values(SplitCase{"/home/u/.config/rorovidu/rorovidu", 25},
                                           SplitCase{"C:\\Program Files\\Host\\host.exe", 22},
                                           SplitCase{"dir/sub\\mixed", 8},
                                           SplitCase{"plain.cfg", 0}, SplitCase{"", 0},
                                           SplitCase{"/", 1}, SplitCase{"folder/", 7}));

// Host paths in code page 932, where many two-byte characters end in 0x5C, the byte of '\':
// 表 95 5C, ソ 83 5C, 予 97 5C, 能 94 5C, 十 8F 5C; 設定 90 DD 92 E8; ｱ B1 is one byte.
class InCodePage932 {
 public:
  InCodePage932() {
#if defined(_WIN32)
    // The test prefix runs as a Japanese Windows; on any other the cases mean nothing.
    EXPECT_EQ(GetACP(), 932u);
#else
    EXPECT_TRUE(CoreSetAnsiCharset("CP932"));
#endif
  }
  ~InCodePage932() {
#if !defined(_WIN32)
    CoreSetAnsiCharset(nullptr);
#endif
  }
  InCodePage932(const InCodePage932&) = delete;
  InCodePage932& operator=(const InCodePage932&) = delete;
};

class CoreSplitPathInCodePage932 : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CoreSplitPathInCodePage932, NeverSplitsInsideACharacter) {
  const InCodePage932 codePage;
  VssULong offset = 0xDEADu;
  EXPECT_EQ(CoreSplitPath(GetParam().path, &offset, nullptr), VSS_OK);
  EXPECT_EQ(offset, GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Paths, CoreSplitPathInCodePage932,
                         ::testing::Values(SplitCase{"C:\\a\\\x83\x5C.txt", 5},  // C:\a\ソ.txt
                                           SplitCase{"C:\\\x95\x5C\\x", 6},      // C:\表\x
                                           SplitCase{"C:\\d\\\x90\xDD\x92\xE8\x95\x5C",
                                                     5},                      // C:\d\設定表
                                           SplitCase{"/tmp/\x8F\x5C", 5},     // /tmp/十
                                           SplitCase{"\x97\x5C\x94\x5C", 0},  // 予能
                                           SplitCase{"\x95\x5C\\", 3},        // 表 and a real '\'
                                           SplitCase{"\xB1\\x", 2},    // ｱ\x: ｱ is one byte
                                           SplitCase{"a\\\x95", 2}));  // a lead byte cut off

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name))
      old_ = old;
    Set(name, value);
  }
  ~ScopedEnv() { Set(name_, old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  static void Set(const char* name, const char* value) {
#if defined(_WIN32)
    // The runtime's call changes the process environment too, which the host library reads.
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
#endif
  }

  const char* name_;
  std::optional<std::string> old_;
};

std::string ModulePath() {
  char buffer[1024];
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(CoreGetModulePath(buffer, sizeof(buffer)), VSS_OK);
  return buffer;
}

// The temporary folder serves as a scratch root; the settings folder choice is taken back so the
// environment decides.
class CoreModulePathTest : public ::testing::Test {
 protected:
  void SetUp() override { CoreSetSettingsFolder(nullptr); }
  std::string root() const { return scratch_.path(); }

 private:
  support::TempSettingsFolder scratch_;
};

TEST_F(CoreModulePathTest, ChosenFolderWinsAndIsCreated) {
  ScopedEnv config("ROROVIDU_CONFIG_DIR", (root() + "/from-env").c_str());
  const std::string chosen = root() + "/a/b/chosen";
  CoreSetSettingsFolder((chosen + "/").c_str());
  EXPECT_EQ(ModulePath(), support::InFolder(chosen, "rorovidu"));
  EXPECT_TRUE(fs::is_directory(chosen));

  CoreSetSettingsFolder(nullptr);
  EXPECT_EQ(ModulePath(), support::InFolder(root() + "/from-env", "rorovidu"))
      << "null goes back to the default";
}

#if defined(_WIN32)
// Without a folder chosen by variable, settings go where a Windows user's programs keep theirs.
TEST_F(CoreModulePathTest, DefaultIsTheVariableOrTheRoamingApplicationData) {
  const std::string fromEnv = root() + "\\env";
  {
    ScopedEnv config("ROROVIDU_CONFIG_DIR", fromEnv.c_str());
    EXPECT_EQ(ModulePath(), support::InFolder(fromEnv, "rorovidu"));
  }
  ScopedEnv config("ROROVIDU_CONFIG_DIR", nullptr);
  char appData[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData), S_OK);
  const std::string folder = std::string(appData) + "\\RoRovidu";
  EXPECT_EQ(ModulePath(), folder + "\\rorovidu");
  EXPECT_TRUE(fs::is_directory(folder));
}
#else
TEST_F(CoreModulePathTest, DefaultFollowsTheEnvironmentInOrder) {
  struct Case {
    const char* config;
    const char* xdg;
    const char* home;
    const char* expectedFolder;
  };
  const Case cases[] = {
      {"/cfg", "/xdg", "/home", "/cfg"},
      {nullptr, "/xdg", "/home", "/xdg/rorovidu"},
      {"", "/xdg", "/home", "/xdg/rorovidu"},
      {nullptr, nullptr, "/home", "/home/.config/rorovidu"},
      {nullptr, "", "/home", "/home/.config/rorovidu"},
      {nullptr, "relative", "/home", "/home/.config/rorovidu"},
  };
  for (const Case& c : cases) {
    auto under = [&](const char* value) -> std::optional<std::string> {
      if (value == nullptr)
        return std::nullopt;
      return value[0] == '/' ? root() + value : std::string(value);
    };
    auto config = under(c.config);
    auto xdg = under(c.xdg);
    auto home = under(c.home);
    ScopedEnv configEnv("ROROVIDU_CONFIG_DIR", config ? config->c_str() : nullptr);
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
    ScopedEnv homeEnv("HOME", home ? home->c_str() : nullptr);

    const std::string folder = root() + c.expectedFolder;
    SCOPED_TRACE(folder);
    EXPECT_EQ(ModulePath(), folder + "/rorovidu");
    EXPECT_TRUE(fs::is_directory(folder));
  }
}
#endif

bool IsFolder(const std::string& path) {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

// A folder whose name ends in such a character keeps the separator before the host's file, and
// with separators after it loses them but not the character.
TEST_F(CoreModulePathTest, FolderEndingInATrailByteOf0x5CKeepsItsSeparator) {
  const InCodePage932 codePage;
  const char sep[] = {support::kHostPathSeparator, '\0'};
  for (const char* last : {"\x95\x5C", "\x83\x5C", "\x97\x5C", "\x94\x5C", "\x8F\x5C"}) {
    const std::string folder = root() + sep + "\x90\xDD\x92\xE8" + last;
    SCOPED_TRACE(testing::PrintToString(folder));
    for (const std::string& given : {folder, folder + sep, folder + sep + sep}) {
      CoreSetSettingsFolder(given.c_str());
      EXPECT_EQ(ModulePath(), folder + sep + "rorovidu");
      EXPECT_TRUE(IsFolder(folder));
    }
  }
}

TEST_F(CoreModulePathTest, TooSmallBufferGetsAnEmptyString) {
  const std::string folder = root() + "/fit";
  CoreSetSettingsFolder(folder.c_str());
  const std::string expected = support::InFolder(folder, "rorovidu");

  char buffer[1024];
  const auto exact = static_cast<VssULong>(expected.size() + 1);
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(CoreGetModulePath(buffer, exact), VSS_OK);
  EXPECT_EQ(std::string(buffer), expected);

  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_NE(CoreGetModulePath(buffer, exact - 1), VSS_OK);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x') << "nothing beyond the empty string is written";
  EXPECT_NE(CoreGetModulePath(nullptr, 1024), VSS_OK);
}

TEST_F(CoreModulePathTest, FolderThatCannotBeMadeIsReportedWithThePathStillGiven) {
  // A plain file where a parent folder should be stops creation even for a privileged user.
  const std::string blocker = root() + "/blocker";
  support::WriteFileBytes(blocker, "not a folder");
  const std::string folder = blocker + "/settings";
  CoreSetSettingsFolder(folder.c_str());

  char buffer[1024];
  EXPECT_NE(CoreGetModulePath(buffer, sizeof(buffer)), VSS_OK);
  EXPECT_EQ(std::string(buffer), support::InFolder(folder, "rorovidu"));
}

}  // namespace
