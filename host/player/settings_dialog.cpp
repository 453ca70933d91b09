/*
 * Answers a request for the settings dialog with a message on standard error and the failure
 * status.
 */
#include "settings_dialog.h"

#include "commands.h"
#include "terminal.h"

namespace player {

int OpenSettingsDialog(const PluginModule& /*module*/, VssULong /*fourCC*/) {
  WriteStandardError(
      "rorovidu: the settings dialog is not available in this build; "
      "'rorovidu settings --show' prints the settings\n");
  return kExitFailure;
}

}  // namespace player
