// The platform extras a host calls to put the dialog on screen and run it. The GTK view lives in
// a library beside this one and is opened only here, so a process that never shows a dialog never
// maps GTK and the dozens of libraries it pulls in.
#include <dlfcn.h>

#include <string>

#include "view_library.h"

namespace vssuser {
namespace {

struct ViewLibrary {
  StartViewCall start = nullptr;
  RunViewUntilDestroyedCall runUntilDestroyed = nullptr;
  WidgetOfViewCall widgetOf = nullptr;
};

ViewLibrary view;
bool viewStarted = false;

// Beside this library, wherever the host found it; the loader's search path only when that
// cannot be told.
std::string ViewLibraryPath() {
  Dl_info info{};
  const std::string name = VSSUSER_VIEW_LIBRARY;
  if (dladdr(reinterpret_cast<void*>(&InitUserInterface), &info) == 0 || info.dli_fname == nullptr)
    return name;
  const std::string self = info.dli_fname;
  const std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? name : self.substr(0, slash + 1) + name;
}

// GTK cannot be unloaded, so the library, once opened, stays for the life of the process.
bool OpenViewLibrary() {
  if (view.start != nullptr)
    return true;
  void* library = dlopen(ViewLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    return false;
  ViewLibrary found;
  found.start = reinterpret_cast<StartViewCall>(dlsym(library, kStartViewName));
  found.runUntilDestroyed =
      reinterpret_cast<RunViewUntilDestroyedCall>(dlsym(library, kRunViewUntilDestroyedName));
  found.widgetOf = reinterpret_cast<WidgetOfViewCall>(dlsym(library, kWidgetOfViewName));
  if (found.start == nullptr || found.runUntilDestroyed == nullptr || found.widgetOf == nullptr) {
    dlclose(library);
    return false;
  }
  view = found;
  return true;
}

}  // namespace
}  // namespace vssuser

extern "C" {

BOOL InitUserInterface(void) {
  if (!vssuser::viewStarted)
    vssuser::viewStarted = vssuser::OpenViewLibrary() && vssuser::view.start() != FALSE;
  return vssuser::viewStarted ? TRUE : FALSE;
}

BOOL RunMessageLoopUntilDestroyed(HWND window) {
  if (!vssuser::viewStarted)
    return FALSE;
  return vssuser::view.runUntilDestroyed(window);
}

void* GetWindowWidget(HWND window) {
  return vssuser::viewStarted ? vssuser::view.widgetOf(window) : nullptr;
}

}  // extern "C"
