// Opening the module's settings dialog from the command line.
#pragma once

#include "encoding/plugin_host.h"

namespace player {

// Runs the module's dialog on a record slot of the host's until the user closes it; prints the
// settings when OK saved them. Answers the exit status; without a display it says where the
// settings are instead.
int OpenSettingsDialog(const PluginModule& module, VssULong fourCC);

}  // namespace player
