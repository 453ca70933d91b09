// What a user does to the dialog, as Windows turns it into messages. The GTK view calls these for
// real input; tests call them directly.
#include <string>

#include "button_behaviour.h"
#include "combo_box_behaviour.h"
#include "trackbar_behaviour.h"
#include "window_model.h"

using namespace vssuser;

namespace {

// Turns a handle into a window the user could act on, or null if it is stale, of another kind,
// being destroyed, or hidden or disabled itself or through a parent. The returned reference keeps
// the Window's memory alive while the caller runs handlers that may destroy it.
WindowRef Reachable(HWND handle, WindowKind kind) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr || window->kind != kind || !IsReachable(*window))
    return nullptr;
  return window;
}

// Reads the length from the lead byte: 0xC3 gives 2. ASCII and stray continuation bytes count as
// 1, so the typing loop moves forward on each pass.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

// A control takes the focus from the press that reaches it, before the press does anything.
void FocusForPress(Window& control) {
  if (GetFocus() != control.handle)
    SetFocus(control.handle);
}

}  // namespace

extern "C" {

BOOL UserClick(HWND control) {
  WindowRef button = Reachable(control, WindowKind::Button);
  if (button == nullptr || !IsClickable(*button))
    return FALSE;
  FocusForPress(*button);
  // The focus change runs WM_KILLFOCUS and WM_SETFOCUS handlers, and one of them may destroy the
  // button. The press did reach it, so the answer is still TRUE, but there is nothing left to
  // click.
  if (button->destroyed)
    return TRUE;
  ClickButton(*button);
  return TRUE;
}

BOOL UserPickListItem(HWND control, int index) {
  WindowRef comboBox = Reachable(control, WindowKind::ComboBox);
  // The index must name an existing item; -1 for no selection is refused here.
  if (comboBox == nullptr || index < 0 || index >= static_cast<int>(comboBox->combo.items.size())) {
    return FALSE;
  }
  FocusForPress(*comboBox);
  if (comboBox->destroyed)
    return TRUE;
  PickItem(*comboBox, index);
  return TRUE;
}

// Replaces the whole text and the selection in one step, unlike UserType, which goes character by
// character. A null text counts as empty.
BOOL UserEditText(HWND control, LPCSTR text, DWORD selStart, DWORD selEnd) {
  WindowRef comboBox = Reachable(control, WindowKind::ComboBox);
  if (comboBox == nullptr || !HasEditField(*comboBox))
    return FALSE;
  FocusForPress(*comboBox);
  if (comboBox->destroyed)
    return TRUE;
  ChangeEditField(*comboBox, text != nullptr ? text : "", selStart, selEnd);
  return TRUE;
}

BOOL UserType(HWND control, LPCSTR characters) {
  WindowRef comboBox = Reachable(control, WindowKind::ComboBox);
  if (comboBox == nullptr || !HasEditField(*comboBox) || characters == nullptr)
    return FALSE;
  // Typing needs the focus first; coming to the field by the keyboard selects all of its text.
  FocusForPress(*comboBox);
  const std::string typed = characters;
  // Each character is a separate edit with its own notifications, and a handler for one of them
  // may destroy the combo box; the rest of the input is then dropped.
  for (std::size_t at = 0; at < typed.size() && !comboBox->destroyed;) {
    const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(typed[at]));
    // A sequence cut off at the end of the input yields just the bytes that remain, and the
    // advance below then ends the loop.
    const std::string character = typed.substr(at, length);
    at += length;
    // Text and selection are read afresh for each character, since handlers of the last one may
    // have changed them. The character replaces the selection: "abcd" with 1 to 3 selected and "x"
    // typed becomes "axd", with the caret at 2.
    const std::string& text = comboBox->text;
    const DWORD start = comboBox->combo.editStart;
    const std::string edited =
        text.substr(0, start) + character + text.substr(comboBox->combo.editEnd);
    const auto caret = static_cast<DWORD>(start + character.size());
    ChangeEditField(*comboBox, edited, caret, caret);
  }
  return TRUE;
}

BOOL UserScrollTrackbar(HWND control, WORD code, int position) {
  WindowRef trackbar = Reachable(control, WindowKind::Trackbar);
  // TB_ENDTRACK is the highest of the scroll codes, so anything above it is not one.
  if (trackbar == nullptr || code > TB_ENDTRACK)
    return FALSE;
  FocusForPress(*trackbar);
  if (trackbar->destroyed)
    return TRUE;
  ScrollTrackbar(*trackbar, code, position);
  return TRUE;
}

// TRUE means the key was taken, even when a disabled button kept it from having an effect; keys
// other than Escape and Enter answer FALSE.
BOOL UserPressKey(HWND dialogHandle, UINT virtualKey) {
  WindowRef dialog = Reachable(dialogHandle, WindowKind::Dialog);
  if (dialog == nullptr)
    return FALSE;
  if (virtualKey == VK_ESCAPE) {
    HWND cancel = GetDlgItem(dialogHandle, IDCANCEL);
    // A dialog without a cancel button still gets the IDCANCEL command, with a null control
    // handle, while a disabled cancel button swallows the key.
    if (cancel == nullptr || IsWindowEnabled(cancel)) {
      SendMessageA(dialogHandle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(cancel));
    }
    return TRUE;
  }
  if (virtualKey != VK_RETURN)
    return FALSE;
  // A push button with the focus is the one Enter presses; otherwise the dialog's default.
  WindowRef focus = LookUpWindow(GetFocus());
  if (focus != nullptr && focus->parent == dialogHandle && IsPushButton(*focus)) {
    SendMessageA(dialogHandle, WM_COMMAND, MAKEWPARAM(focus->id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(focus->handle));
    return TRUE;
  }
  const LRESULT defaultId = SendMessageA(dialogHandle, DM_GETDEFID, 0, 0);
  // DM_GETDEFID answers with DC_HASDEFID in the high word and the button's id in the low word;
  // without that mark the command falls back to IDOK.
  if (HIWORD(defaultId) == DC_HASDEFID) {
    HWND button = GetDlgItem(dialogHandle, LOWORD(defaultId));
    if (button == nullptr || IsWindowEnabled(button)) {
      SendMessageA(dialogHandle, WM_COMMAND, MAKEWPARAM(LOWORD(defaultId), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    }
  } else {
    SendMessageA(dialogHandle, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialogHandle, IDOK)));
  }
  return TRUE;
}

BOOL UserCloseBox(HWND dialogHandle) {
  WindowRef dialog = Reachable(dialogHandle, WindowKind::Dialog);
  if (dialog == nullptr || (dialog->style & WS_SYSMENU) == 0)
    return FALSE;
  // Sent as the system command rather than as WM_CLOSE, so the dialog sees both stages:
  // DefaultWindowProc turns SC_CLOSE into WM_CLOSE, and WM_CLOSE into DestroyWindow.
  SendMessageA(dialogHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}

}  // extern "C"
