// Where the host keeps its settings when none was chosen, and how a folder is made: the two
// things about the settings folder that differ between the platforms.
#pragma once

#include <optional>
#include <string>

namespace rorovidu::host {

// The separator the platform's own paths use; both are accepted when splitting.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// $ROROVIDU_CONFIG_DIR when set, else the platform's per-user settings folder for this host;
// nothing when the platform cannot say.
std::optional<std::string> DefaultSettingsFolder();

// Makes the folder and any missing folders above it; true when it exists afterwards.
bool MakeFolder(const std::string& folder);

}  // namespace rorovidu::host
