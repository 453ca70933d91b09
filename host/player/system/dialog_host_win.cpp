#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "system/dialog_host.h"

namespace player {

bool StartUserInterface() {
  // The settings dialog holds trackbars, which exist only once their class is registered.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  return InitCommonControlsEx(&controls) != FALSE;
}

void RunDialogUntilClosed(VssWindow dialog) {
  const HWND window = static_cast<HWND>(dialog);
  MSG message{};
  while (IsWindow(window)) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // WM_QUIT belongs to whoever runs the loop outside this one.
      if (got == 0)
        PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!IsDialogMessageA(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

}  // namespace player
