#include "settings/settings_dialog.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "commands/commands.h"
#include "platform/win_ui.h"
#include "settings/settings_listing.h"
#include "system/terminal.h"
#include "vss/core.h"

namespace player {
namespace {

// Encoder.cfg sits in the folder of the path the core library gives the module.
std::string SettingsFilePath() {
  char path[1024] = {};
  CoreGetModulePath(path, sizeof path);
  VssULong nameOffset = 0;
  CoreSplitPath(path, &nameOffset, nullptr);
  return std::string(path, nameOffset) + "Encoder.cfg";
}

struct FileStamp {
  bool exists = false;
  struct stat status {};
};

FileStamp Stamp(const std::string& path) {
  FileStamp stamp;
  stamp.exists = stat(path.c_str(), &stamp.status) == 0;
  return stamp;
}

// The module replaces the file whole when it saves, so a save always leaves a new file behind.
bool Rewritten(const FileStamp& before, const FileStamp& after) {
  if (!after.exists)
    return false;
  if (!before.exists)
    return true;
  return before.status.st_ino != after.status.st_ino ||
         before.status.st_mtim.tv_sec != after.status.st_mtim.tv_sec ||
         before.status.st_mtim.tv_nsec != after.status.st_mtim.tv_nsec ||
         before.status.st_size != after.status.st_size;
}

}  // namespace

int OpenSettingsDialog(const PluginModule& module, VssULong fourCC) {
  const std::string settingsFile = SettingsFilePath();
  if (!InitUserInterface()) {
    WriteStandardError(
        "rorovidu: there is no display to show the settings dialog on; 'rorovidu settings --show' "
        "prints the settings, which " +
        settingsFile + " holds\n");
    return kExitFailure;
  }
  const FileStamp before = Stamp(settingsFile);
  // The host's record slot: the dialog puts its record here and changes it on OK.
  VorbisEncParam* slot = nullptr;
  const VssWindow window = module.table().createDialog(fourCC, 0, nullptr, &slot);
  if (window == nullptr) {
    WriteStandardError("rorovidu: the module opened no settings dialog\n");
    return kExitFailure;
  }
  RunMessageLoopUntilDestroyed(static_cast<HWND>(window));
  const ParamRecord record(slot, module.table().freeParam);
  if (slot == nullptr || !Rewritten(before, Stamp(settingsFile))) {
    WriteStandardError("rorovidu: the settings dialog was closed without saving; " + settingsFile +
                       " is unchanged\n");
    return 0;
  }
  std::fputs(FormatSettingsLines(*record.get()).c_str(), stdout);
  return 0;
}

}  // namespace player
