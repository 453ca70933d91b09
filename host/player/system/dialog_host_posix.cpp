/*
 * Passes both dialog calls on to platform/win_ui.h, converting between its types and the host's.
 */
#include "system/dialog_host.h"

#include "platform/win_ui.h"

namespace player {

bool StartUserInterface() {
  return InitUserInterface() != FALSE;
}

void RunDialogUntilClosed(VssWindow dialog) {
  RunMessageLoopUntilDestroyed(static_cast<HWND>(dialog));
}

}  // namespace player
