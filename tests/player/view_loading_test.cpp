// GTK and the libraries it pulls in cost every run milliseconds and megabytes, so they are mapped
// only once a dialog is to be shown: not by the program's start, not by loading the module, not
// by encoding or printing the settings.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win_ui.h"
#include "player/child_process.h"
#include "vss/plugin_info.h"
#include "vss/result_codes.h"

namespace {

namespace fs = std::filesystem;
using playertest::Child;
using playertest::Result;

constexpr const char* kGtk = "libgtk-3.so";

std::string BinDir() {
  const char* dir = std::getenv("ROROVIDU_BIN_DIR");
  return dir != nullptr ? dir : "";
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string OwnMappings() {
  std::ifstream in("/proc/self/maps");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ViewLoading, ModuleLoadsWithoutGtkUntilTheUserInterfaceStarts) {
  void* module = dlopen((BinDir() + "/RoRovidu.vss").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto getPluginInfo = reinterpret_cast<VSSGetPluginInfoProc>(dlsym(module, kPluginInfoExport));
  ASSERT_NE(getPluginInfo, nullptr);
  VSSPluginInfo info{};
  ASSERT_EQ(getPluginInfo(&info), VSS_OK);
  EXPECT_FALSE(Contains(OwnMappings(), kGtk)) << "loading the module mapped GTK";

  // Without a display the view cannot start, but asking for it is what brings GTK in.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(InitUserInterface());
  EXPECT_TRUE(Contains(OwnMappings(), kGtk)) << "the view library was not opened";
  EXPECT_FALSE(RunMessageLoopUntilDestroyed(nullptr));
  EXPECT_EQ(GetWindowWidget(nullptr), nullptr);
  dlclose(module);
}

// The loader's own trace names every object a run maps, those opened later included.
TEST(ViewLoading, ProgramMapsGtkOnlyForTheSettingsDialog) {
  const std::string program = BinDir() + "/rorovidu";
  ASSERT_TRUE(fs::exists(program)) << "the program is not built: " << program;
  // A folder of its own: other build trees run this test at the same time.
  std::string pattern = (fs::temp_directory_path() / "view_loading_test.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string root = pattern;
  const std::string scratch = root + "/run";
  const std::string config = root + "/config";
  fs::create_directories(config);
  struct Case {
    std::vector<std::string> arguments;
    bool loadsModule;
    bool mapsGtk;
  } cases[] = {
      {{"--help"}, false, false},
      {{"settings", "--config-dir", config, "--show"}, true, false},
      {{"settings", "--config-dir", config}, true, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> command{program};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    Child::Setup setup;
    // No display, so the dialog's run ends at once with its message.
    setup.environment = {"LD_DEBUG=files", "DISPLAY=", "WAYLAND_DISPLAY="};
    Child child(command, scratch, setup);
    const Result result = child.Wait();
    const std::string& trace = result.err;
    SCOPED_TRACE(c.arguments.back());
    ASSERT_TRUE(Contains(trace, "libvssuser.so")) << "no loader trace:\n" << trace;
    EXPECT_EQ(Contains(trace, "RoRovidu.vss"), c.loadsModule);
    EXPECT_EQ(Contains(trace, kGtk), c.mapsGtk);
  }
  fs::remove_all(root);
}

}  // namespace
