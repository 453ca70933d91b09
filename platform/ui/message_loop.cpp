// The platform extras a host calls to put the dialog on screen and run it.
#include "platform/ui/gtk_view.h"

extern "C" {

BOOL InitUserInterface(void) {
  return vssuser::StartGtkView() ? TRUE : FALSE;
}

BOOL RunMessageLoopUntilDestroyed(HWND window) {
  if (!vssuser::GtkViewRunning())
    return FALSE;
  while (IsWindow(window)) {
    DispatchPostedMessages();
    if (IsWindow(window))
      gtk_main_iteration_do(TRUE);
  }
  return TRUE;
}

void* GetWindowWidget(HWND window) {
  return vssuser::WidgetOfWindow(window);
}

}  // extern "C"
