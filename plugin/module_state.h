// What the module keeps for the life of the process, written once on the first entry.
#pragma once

#include "platform/win_types.h"

namespace rorovidu {

// The module's own instance handle; the settings dialog's template is looked up through it.
HINSTANCE ModuleInstance();

// The first entry keeps `instance` and builds the settings path; later entries change nothing.
void ModuleEntry(HINSTANCE instance);

}  // namespace rorovidu
