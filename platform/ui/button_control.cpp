// The BUTTON class: push buttons, check boxes and group boxes.
#include <algorithm>

#include "button_behaviour.h"
#include "window_model.h"
#include "window_observer.h"

namespace vssuser {
namespace {

DWORD ButtonType(const Window& button) {
  return button.style & BS_TYPEMASK;
}

// The largest state SetCheck may store. Types with no case here get BST_UNCHECKED, so BM_SETCHECK
// leaves a push button unchanged.
WPARAM HighestCheck(const Window& button) {
  switch (ButtonType(button)) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
      return BST_CHECKED;
    case BS_3STATE:
    case BS_AUTO3STATE:
      return BST_INDETERMINATE;
    default:
      return BST_UNCHECKED;
  }
}

void SetCheck(Window& button, WPARAM state) {
  const WPARAM clamped = std::min(state, HighestCheck(button));
  // Compared after clamping, so sending 2 to a checked BS_CHECKBOX becomes 1 and announces
  // nothing.
  if (clamped == button.check)
    return;
  button.check = clamped;
  NotifyChanged(button);
}

}  // namespace

bool IsClickable(const Window& button) {
  return button.kind == WindowKind::Button && ButtonType(button) != BS_GROUPBOX;
}

bool IsPushButton(const Window& button) {
  const DWORD type = ButtonType(button);
  return button.kind == WindowKind::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

void ClickButton(Window& button) {
  switch (ButtonType(button)) {
    case BS_AUTOCHECKBOX:
      SetCheck(button, button.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Steps through unchecked, checked and indeterminate: 0, 1, 2, then 0 again.
      SetCheck(button, (button.check + 1) % 3);
      break;
    default:
      break;
  }
  // Sent last, so a handler that asks for BM_GETCHECK gets the new state, and nothing touches the
  // button after a handler may have destroyed it.
  NotifyParent(button, BN_CLICKED);
}

LRESULT ButtonProc(Window& button, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK:
      return static_cast<LRESULT>(button.check);
    case BM_SETCHECK:
      SetCheck(button, wParam);
      return 0;
    case BM_CLICK:
      // ClickButton tests neither condition itself, so a caller has to do so first.
      if (button.enabled() && IsClickable(button))
        ClickButton(button);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus changes reach the parent only if the button asked for them with BS_NOTIFY;
      // BN_CLICKED needs no such style.
      if ((button.style & BS_NOTIFY) != 0) {
        NotifyParent(button, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
      }
      return 0;
    default:
      return DefaultWindowProc(button, message, wParam, lParam);
  }
}

LRESULT StaticProc(Window& control, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultWindowProc(control, message, wParam, lParam);
}

}  // namespace vssuser
