// Opening the module's settings dialog from the command line.
#pragma once

#include "plugin_host.h"

namespace player {

// Answers the exit status. This build has no window system loop to run the dialog in.
int OpenSettingsDialog(const PluginModule& module, VssULong fourCC);

}  // namespace player
