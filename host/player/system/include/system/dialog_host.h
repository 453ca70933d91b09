// The system's user interface, as the host program runs a module's dialog in it.
#pragma once

#include "vss/types.h"

namespace player {

// Makes the system ready to show a module's dialog: the controls it uses registered, a display
// open. False when there is nothing to show it on.
bool StartUserInterface();

// Runs the messages of this thread's windows until `dialog` has been destroyed, with the
// dialog's keys (Tab, Enter, Escape) handled as the dialog manager does.
void RunDialogUntilClosed(VssWindow dialog);

}  // namespace player
