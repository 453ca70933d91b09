#include "settings/settings_path.h"

#include <cstring>

#include "settings_facts/settings_file.h"
#include "vss/core.h"

namespace rorovidu {

char settingsPath[1024];

void BuildSettingsPath() {
  settingsPath[0] = '\0';
  CoreGetModulePath(settingsPath, sizeof settingsPath);
  // A host that fills the whole buffer may have cut its path short, and a folder cut short
  // is some other folder.
  const std::size_t length = ::strnlen(settingsPath, sizeof settingsPath);
  if (length == 0 || length >= sizeof settingsPath - 1) {
    settingsPath[0] = '\0';
    return;
  }
  VssULong offset = 0;
  CoreSplitPath(settingsPath, &offset, nullptr);
  if (offset > length || offset + sizeof kSettingsFileName > sizeof settingsPath) {
    settingsPath[0] = '\0';
    return;
  }
  std::memcpy(settingsPath + offset, kSettingsFileName, sizeof kSettingsFileName);
}

}  // namespace rorovidu
