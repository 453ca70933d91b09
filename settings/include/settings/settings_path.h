// Where Encoder.cfg lives: beside the host's module file. Built once when the module is first
// entered and only read afterwards, so readers on any thread need no lock.
#pragma once

namespace rorovidu {

// Empty when the host's path leaves no room for the file name: the settings then read as
// defaults and writes fail, rather than landing in some other folder.
extern char settingsPath[1024];

void BuildSettingsPath();

}  // namespace rorovidu
