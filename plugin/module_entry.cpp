#include "module_state.h"
#include "platform/win_module.h"
#include "settings/settings_path.h"

namespace rorovidu {
namespace {

// The loader serialises entries, and nothing writes these after the first one.
bool initialised = false;
HINSTANCE moduleInstance = nullptr;

}  // namespace

HINSTANCE ModuleInstance() {
  return moduleInstance;
}

void ModuleEntry(HINSTANCE instance) {
  if (initialised)
    return;
  initialised = true;
  moduleInstance = instance;
  BuildSettingsPath();
  DisableThreadLibraryCalls(instance);
}

}  // namespace rorovidu

// Every reason (attach or detach) enters the same way; only the first entry does anything.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  rorovidu::ModuleEntry(instance);
  return TRUE;
}

PLATFORM_MODULE_ENTRY(DllMain)
