#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "host_control.h"
#include "vss/core.h"
#include "vss/result_codes.h"

namespace {

// The host's own file inside its settings folder; modules take the folder part of this path.
constexpr const char* kHostFileName = "rorovidu";

std::mutex settingsMutex;
std::optional<std::string> chosenFolder;

// An unset or empty variable counts as absent, as the XDG rules ask.
const char* EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::optional<std::string> HomeFolder() {
  if (const char* home = EnvironmentValue("HOME"))
    return std::string(home);
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return std::string(entry->pw_dir);
  }
  return std::nullopt;
}

std::optional<std::string> DefaultSettingsFolder() {
  if (const char* folder = EnvironmentValue("ROROVIDU_CONFIG_DIR"))
    return std::string(folder);
  if (const char* xdg = EnvironmentValue("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::string(xdg) + "/rorovidu";
  }
  if (auto home = HomeFolder())
    return *home + "/.config/rorovidu";
  return std::nullopt;
}

std::optional<std::string> SettingsFolder() {
  std::optional<std::string> folder;
  {
    std::lock_guard guard(settingsMutex);
    folder = chosenFolder;
  }
  if (!folder)
    folder = DefaultSettingsFolder();
  if (folder) {
    while (folder->size() > 1 && folder->back() == '/')
      folder->pop_back();
  }
  return folder;
}

}  // namespace

extern "C" {

void CoreSetSettingsFolder(const char* folder) {
  std::lock_guard guard(settingsMutex);
  if (folder != nullptr && folder[0] != '\0') {
    chosenFolder = folder;
  } else {
    chosenFolder.reset();
  }
}

VssULong CoreGetModulePath(char* buffer, VssULong capacity) {
  if (buffer == nullptr || capacity == 0)
    return VSS_ERR_BAD_PARAM;
  buffer[0] = '\0';
  std::optional<std::string> folder = SettingsFolder();
  if (!folder)
    return VSS_FAIL;
  std::string path = *folder == "/" ? "/" : *folder + "/";
  path += kHostFileName;
  if (path.size() + 1 > capacity)
    return VSS_ERR_BAD_SIZE;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  // The path is still worth having when the folder cannot be made: reading settings falls back
  // to defaults, and the write that needs the folder reports its own failure.
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  return std::filesystem::is_directory(*folder, error) ? VSS_OK : VSS_FAIL;
}

VssULong CoreSplitPath(const char* path, VssULong* offset, void* /*reserved*/) {
  if (path == nullptr || offset == nullptr)
    return VSS_ERR_BAD_PARAM;
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\')
      name = p + 1;
  }
  *offset = static_cast<VssULong>(name - path);
  return VSS_OK;
}

}  // extern "C"
