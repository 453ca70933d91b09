#include "platform/win_profile.h"

#if !defined(_WIN32)

#include <optional>
#include <string>

#include "ini_document.h"
#include "profile_file.h"

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  using namespace platform;
  if (section == nullptr || fileName == nullptr || fileName[0] == '\0')
    return FALSE;
  const ProfileFile file = ReadProfileFile(fileName);
  // A file that exists but cannot be read whole must not be replaced by what little we know.
  if (file.state == ProfileFileState::Unreadable)
    return FALSE;
  std::optional<std::string> edited;
  if (key == nullptr) {
    edited = IniDeleteSection(file.text, section);
  } else if (value == nullptr) {
    edited = IniDeleteKey(file.text, section, key);
  } else {
    edited = IniSetValue(file.text, section, key, value);
  }
  if (!edited)
    return TRUE;
  return ReplaceProfileFile(fileName, *edited) ? TRUE : FALSE;
}

#endif
