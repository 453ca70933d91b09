#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "ansi_code_page.h"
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

// Host paths are in the ANSI code page, where the second byte of a two-byte character may be
// 0x5C ('\' in ASCII, as in 表 or ソ of code page 932): a walk over the path steps over whole
// characters, so that such a byte is never taken for a separator.
const char* NextCharacter(const char* p) {
  if (rorovidu::host::IsAnsiLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0')
    return p + 2;
  return p + 1;
}

// Where the name after the last separator begins.
std::size_t NameOffset(const char* path) {
  std::size_t offset = 0;
  for (const char* p = path; *p != '\0'; p = NextCharacter(p)) {
    if (IsSeparator(*p))
      offset = static_cast<std::size_t>(p - path) + 1;
  }
  return offset;
}

// The folder without separators at its end; a folder of separators alone keeps its first.
void DropTrailingSeparators(std::string& folder) {
  std::size_t kept = 0;
  for (const char* p = folder.c_str(); *p != '\0';) {
    const char* next = NextCharacter(p);
    if (!IsSeparator(*p) || kept == 0)
      kept = static_cast<std::size_t>(next - folder.c_str());
    p = next;
  }
  folder.resize(kept);
}

bool EndsInSeparator(const std::string& folder) {
  return !folder.empty() && NameOffset(folder.c_str()) == folder.size();
}

std::optional<std::string> SettingsFolder() {
  std::optional<std::string> folder;
  {
    std::lock_guard guard(settingsMutex);
    folder = chosenFolder;
  }
  if (!folder)
    folder = rorovidu::host::DefaultSettingsFolder();
  if (folder)
    DropTrailingSeparators(*folder);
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
  std::string path = EndsInSeparator(*folder) ? *folder : *folder + kPathSeparator;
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
  *offset = static_cast<VssULong>(NameOffset(path));
  return VSS_OK;
}

}  // extern "C"
