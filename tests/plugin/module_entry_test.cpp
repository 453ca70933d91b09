#include <string>

#include <gtest/gtest.h>

#include "module_state.h"
#include "settings/settings_path.h"
#include "support/temp_settings_folder.h"

namespace {

// The loader entered the module when this program started. Later entries (a detach, another
// attach) must neither move the settings file nor swap the instance handle.
TEST(ModuleEntry, OnlyTheFirstEntryCounts) {
#if defined(_WIN32)
  // A Windows loader enters DLLs only, and this program holds the module's code itself.
  rorovidu::ModuleEntry(GetModuleHandleA(nullptr));
#endif
  const std::string firstPath = rorovidu::settingsPath;
  HINSTANCE firstInstance = rorovidu::ModuleInstance();
  ASSERT_NE(firstInstance, nullptr);
  ASSERT_NE(firstPath.find(support::kHostPathSeparator + std::string("Encoder.cfg")),
            std::string::npos);

  support::TempSettingsFolder other;
  rorovidu::ModuleEntry(reinterpret_cast<HINSTANCE>(0x2000));
  EXPECT_EQ(std::string(rorovidu::settingsPath), firstPath);
  EXPECT_EQ(rorovidu::ModuleInstance(), firstInstance);
}

}  // namespace
