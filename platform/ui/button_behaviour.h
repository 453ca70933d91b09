// What the user-action code asks of buttons beyond their messages.
#pragma once

#include "window_model.h"

namespace vssuser {

// Group boxes take no clicks.
bool IsClickable(const Window& button);
bool IsPushButton(const Window& button);
// What a click does: an automatic box toggles, then the parent hears BN_CLICKED.
void ClickButton(Window& button);

}  // namespace vssuser
