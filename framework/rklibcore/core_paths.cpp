#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "framework/host_control.h"
#include "settings_folder.h"
#include "vss/core.h"
#include "vss/result_codes.h"

namespace {

using rorovidu::host::kPathSeparator;

// The host's own file inside its settings folder; modules take the folder part of this path.
constexpr const char* kHostFileName = "rorovidu";

std::mutex settingsMutex;
std::optional<std::string> chosenFolder;

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

std::optional<std::string> SettingsFolder() {
  std::optional<std::string> folder;
  {
    std::lock_guard guard(settingsMutex);
    folder = chosenFolder;
  }
  if (!folder)
    folder = rorovidu::host::DefaultSettingsFolder();
  if (folder) {
    while (folder->size() > 1 && IsSeparator(folder->back()))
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
  std::string path =
      !folder->empty() && IsSeparator(folder->back()) ? *folder : *folder + kPathSeparator;
  path += kHostFileName;
  if (path.size() + 1 > capacity)
    return VSS_ERR_BAD_SIZE;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  // The path is still worth having when the folder cannot be made: reading settings falls back
  // to defaults, and the write that needs the folder reports its own failure.
  return rorovidu::host::MakeFolder(*folder) ? VSS_OK : VSS_FAIL;
}

VssULong CoreSplitPath(const char* path, VssULong* offset, void* /*reserved*/) {
  if (path == nullptr || offset == nullptr)
    return VSS_ERR_BAD_PARAM;
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (IsSeparator(*p))
      name = p + 1;
  }
  *offset = static_cast<VssULong>(name - path);
  return VSS_OK;
}

}  // extern "C"
