// What the model library finds in this one once it has opened it.
#include <type_traits>

#include "gtk/gtk_view.h"
#include "view_library.h"

#define VSSUSER_VIEW_API extern "C" __attribute__((visibility("default")))

VSSUSER_VIEW_API BOOL VssUserStartView() {
  return vssuser::StartGtkView() ? TRUE : FALSE;
}

VSSUSER_VIEW_API BOOL VssUserRunViewUntilDestroyed(HWND window) {
  if (!vssuser::GtkViewRunning())
    return FALSE;
  while (IsWindow(window)) {
    DispatchPostedMessages();
    if (IsWindow(window))
      gtk_main_iteration_do(TRUE);
  }
  return TRUE;
}

VSSUSER_VIEW_API void* VssUserWidgetOfView(HWND window) {
  return vssuser::WidgetOfWindow(window);
}

// The model library casts what it looks up to these types; a signature that drifts from them
// stops the build here rather than breaking a call at run time.
static_assert(std::is_same_v<decltype(&VssUserStartView), vssuser::StartViewCall>);
static_assert(
    std::is_same_v<decltype(&VssUserRunViewUntilDestroyed), vssuser::RunViewUntilDestroyedCall>);
static_assert(std::is_same_v<decltype(&VssUserWidgetOfView), vssuser::WidgetOfViewCall>);
