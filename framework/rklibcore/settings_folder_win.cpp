#include <shlobj.h>
#include <windows.h>

#include "settings_folder.h"

namespace rorovidu::host {
namespace {

std::optional<std::string> EnvironmentValue(const char* name) {
  char value[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  if (length == 0 || length >= sizeof value)
    return std::nullopt;
  return std::string(value, length);
}

}  // namespace

// The roaming application-data folder is where a Windows user's programs keep their settings:
// it follows the user from machine to machine, as settings should.
std::optional<std::string> DefaultSettingsFolder() {
  if (auto folder = EnvironmentValue("ROROVIDU_CONFIG_DIR"))
    return folder;
  char appData[MAX_PATH];
  if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK)
    return std::nullopt;
  return std::string(appData) + "\\RoRovidu";
}

bool MakeFolder(const std::string& folder) {
  // The shell's call wants a full path with the system's separators.
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full)
    return false;
  // Answers an error for a folder that already exists too; the attributes tell what is there.
  SHCreateDirectoryExA(nullptr, full, nullptr);
  const DWORD attributes = GetFileAttributesA(full);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace rorovidu::host
