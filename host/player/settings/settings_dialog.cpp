#include "settings/settings_dialog.h"

#include <cstdio>
#include <optional>
#include <string>

#include "settings/settings_file_check.h"
#include "settings/settings_listing.h"
#include "settings_facts/settings_file.h"
#include "system/dialog_host.h"
#include "system/exit_status.h"
#include "system/files.h"
#include "system/terminal.h"
#include "vss/core.h"

namespace player {
namespace {

// Saving writes all the keys, so a save always leaves a file of another version behind.
bool Rewritten(const std::optional<FileVersion>& before, const std::optional<FileVersion>& after) {
  return after && (!before || *before != *after);
}

}  // namespace

int OpenSettingsDialog(const PluginModule& module, VssULong fourCC) {
  const std::string settingsFile = SettingsFilePath();
  if (!StartUserInterface()) {
    WriteStandardError(
        "rorovidu: there is no display to show the settings dialog on; 'rorovidu settings --show' "
        "prints the settings, which " +
        settingsFile + " holds\n");
    return kExitFailure;
  }
  const std::optional<FileVersion> before = VersionOfPath(settingsFile);
  // The host's record slot: the dialog puts its record here and changes it on OK.
  VorbisEncParam* slot = nullptr;
  const VssWindow window = module.table().createDialog(fourCC, 0, nullptr, &slot);
  if (window == nullptr) {
    WriteStandardError("rorovidu: the module opened no settings dialog\n");
    return kExitFailure;
  }
  RunDialogUntilClosed(window);
  const ParamRecord record(slot, module.table().freeParam);
  if (slot == nullptr || !Rewritten(before, VersionOfPath(settingsFile))) {
    WriteStandardError("rorovidu: the settings dialog was closed without saving; " + settingsFile +
                       " is unchanged\n");
    return 0;
  }
  std::fputs(FormatSettingsLines(*record.get()).c_str(), stdout);
  return 0;
}

}  // namespace player
