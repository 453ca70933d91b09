// The settings file as the program sees it before the module reads it: where it is, and whether
// the module can use it at all.
#pragma once

#include <optional>
#include <string>

namespace player {

// Encoder.cfg in the settings folder the core library gives the module (set when the module was
// loaded).
std::string SettingsFilePath();

// Nothing when the file is absent or usable. Otherwise one line for the user saying which file
// cannot be used and why (unreadable, no regular file, binary, too large), and that the module
// works with its default settings instead.
std::optional<std::string> SettingsFileWarning();

}  // namespace player
