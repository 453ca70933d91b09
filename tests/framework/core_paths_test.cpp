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
