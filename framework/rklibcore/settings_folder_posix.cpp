/*
 * Picks the settings folder from the environment, falling back to the user's home folder, and
 * creates folders with std::filesystem.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "settings_folder.h"

namespace rorovidu::host {
namespace {

// An unset or empty variable counts as absent, as the XDG rules ask.
const char* EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::optional<std::string> HomeFolder() {
  if (const char* home = EnvironmentValue("HOME"))
    return std::string(home);
  // With no HOME set, the password database still knows the user's home.
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return std::string(entry->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DefaultSettingsFolder() {
  if (const char* folder = EnvironmentValue("ROROVIDU_CONFIG_DIR"))
    return std::string(folder);
  // A relative XDG_CONFIG_HOME is passed over, as the XDG rules ask; ROROVIDU_CONFIG_DIR is taken
  // as it stands.
  if (const char* xdg = EnvironmentValue("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::string(xdg) + "/rorovidu";
  }
  if (auto home = HomeFolder())
    return *home + "/.config/rorovidu";
  return std::nullopt;
}

bool MakeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // create_directories also answers false for a folder that already exists, so the result comes
  // from looking at the path afterwards.
  return std::filesystem::is_directory(folder, error);
}

}  // namespace rorovidu::host
