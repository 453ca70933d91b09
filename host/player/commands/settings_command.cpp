/*
 * Opens the settings dialog or, when asked to show, prints the stored settings with the command
 * line's edits applied. Both ways load the module first and warn about the settings file if
 * needed.
 */
#include <cstdio>
#include <optional>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "encoding/plugin_host.h"
#include "settings/settings_dialog.h"
#include "settings/settings_file_check.h"
#include "settings/settings_listing.h"
#include "system/module_loader.h"
#include "system/terminal.h"
#include "untouched_folder.h"
#include "vss/fourcc.h"

namespace player {

int RunSettingsCommand(std::span<const std::string> arguments) {
  SettingsOptions options = ParseSettingsOptions(arguments);
  if (options.help) {
    std::fputs(CommandUsage("settings").c_str(), stdout);
    return 0;
  }
  const VssULong fourCC = options.riff ? kFourCC_AOBF : kFourCC_ABFW;
  // The dialog may write the settings file there; a look at the settings leaves no folder.
  std::optional<UntouchedFolder> untouched;
  // Has to come before the module is loaded, which may make the folder; being declared earlier, it
  // also cleans up after the module is destroyed.
  if (options.show)
    untouched.emplace(options.configDir);
  PluginModule module(DefaultModulePath(), options.configDir);
  if (std::optional<std::string> warning = SettingsFileWarning())
    WriteStandardError(*warning + "\n");
  // Edits from the command line are not passed to the dialog.
  if (!options.show)
    return OpenSettingsDialog(module, fourCC);
  ParamRecord record = module.LoadParam(fourCC);
  ApplySettingsEdits(options.settings, *record.get());
  std::fputs(FormatSettingsLines(*record.get()).c_str(), stdout);
  return 0;
}

}  // namespace player
