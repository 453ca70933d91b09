// What the user-action code asks of combo boxes beyond their messages.
#pragma once

#include <string>

#include "window_model.h"

namespace vssuser {

bool HasEditField(const Window& comboBox);
// A click on item `index` of the dropped list, with the notifications in the order Windows sends
// them for a click (the list rolls up before the change is announced).
void PickItem(Window& comboBox, int index);
// The user left the edit field holding `text` with the selection start..end (bytes).
void ChangeEditField(Window& comboBox, std::string text, DWORD selStart, DWORD selEnd);

}  // namespace vssuser
