// The Windows calls on windows in general: messages, destruction, properties, the dialog's
// controls, enable state, visibility and focus.
#include <strings.h>

#include "window_model.h"
#include "window_observer.h"

namespace vssuser {
namespace {

// The single focus holder for all windows, or null. It is a bare handle and can outlive its
// window, so GetFocus checks it before handing it out.
HWND focusWindow = nullptr;

// Gives atoms and strings one form of key: atom 7 becomes "#7" and so names the same property as
// the string "#7".
std::string PropertyName(LPCSTR name) {
  // An atom number stands for the name it was registered under; "#n" is how Windows spells it.
  if (IS_INTRESOURCE(name))
    return "#" + std::to_string(reinterpret_cast<UINT_PTR>(name));
  return name;
}

// Names match without regard to case, so setting "DATA" after "Data" replaces the value and keeps
// the first spelling. The iterator is void once the property list grows or shrinks.
auto FindProperty(Window& window, const std::string& name) {
  auto& properties = window.properties;
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    if (strcasecmp(it->first.c_str(), name.c_str()) == 0)
      return it;
  }
  return properties.end();
}

// Parents get the message before their children, the order in which WM_DESTROY travels.
void SendToTree(HWND handle, UINT message) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr)
    return;
  SendMessageA(handle, message, 0, 0);
  for (HWND child : window->children)
    SendToTree(child, message);
}

// Children come first here, so a parent's WM_NCDESTROY arrives after those of all its controls.
void SendNcDestroyBottomUp(HWND handle) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr)
    return;
  for (HWND child : window->children)
    SendNcDestroyBottomUp(child);
  SendMessageA(handle, WM_NCDESTROY, 0, 0);
}

// The local reference keeps the list of children alive during the walk; once ForgetWindow has run,
// the handle no longer leads to it.
void ForgetTree(HWND handle) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr)
    return;
  for (HWND child : window->children)
    ForgetTree(child);
  ForgetWindow(handle);
}

// Flags the whole tree before any teardown message goes out. A handler that calls DestroyWindow on
// one of these windows then gets FALSE, which prevents a second teardown and keeps the child lists
// unchanged while they are being walked.
void MarkDestroying(Window& window) {
  window.destroying = true;
  for (HWND child : window.children) {
    if (WindowRef control = LookUpWindow(child))
      MarkDestroying(*control);
  }
}

// Where the focus may go: the window and all its parents enabled.
bool CanTakeFocus(HWND handle) {
  for (WindowRef current = LookUpWindow(handle); current != nullptr;
       current = LookUpWindow(current->parent)) {
    if (!current->enabled())
      return false;
  }
  return true;
}

// The test climbs the parents through the handle table, so this has to run before the tree is
// forgotten.
void LoseFocusWithin(HWND handle) {
  if (focusWindow != nullptr && IsDescendantOrSelf(handle, focusWindow))
    SetFocus(nullptr);
}

}  // namespace
}  // namespace vssuser

using namespace vssuser;

extern "C" {

// Runs the window procedure at once and returns its answer, or 0 for an unknown handle. The local
// reference keeps the Window in memory until the procedure returns, even if it destroys the
// window.
LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr)
    return 0;
  return Dispatch(*window, message, wParam, lParam);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL IsWindow(HWND handle) {
  return LookUpWindow(handle) != nullptr ? TRUE : FALSE;
}

// The order matters: owned windows go first, then the tree is flagged, hidden and stripped of the
// focus, then the two destroy messages are sent, and the handles become invalid last. Handlers can
// therefore still use the handles of the tree throughout.
BOOL DestroyWindow(HWND handle) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr || window->destroying)
    return FALSE;
  // WindowsOwnedBy returns a separate list, so the nested calls may take entries out of the table
  // during this loop.
  for (HWND owned : WindowsOwnedBy(handle))
    DestroyWindow(owned);
  MarkDestroying(*window);
  if (window->visibleBit()) {
    window->style &= ~WS_VISIBLE;
    NotifyChanged(*window);
  }
  LoseFocusWithin(handle);
  SendToTree(handle, WM_DESTROY);
  SendNcDestroyBottomUp(handle);
  // Told while the handles can still be looked up, so the observer can find the window and its
  // controls.
  if (WindowObserver* observer = CurrentObserver())
    observer->WindowDestroyed(*window);
  // Only the top of the destroyed tree needs unlinking, as the windows below it go together with
  // their lists. A window without a parent skips this.
  if (WindowRef parent = LookUpWindow(window->parent))
    std::erase(parent->children, handle);
  ForgetTree(handle);
  return TRUE;
}

BOOL SetPropA(HWND handle, LPCSTR name, HANDLE data) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr || name == nullptr)
    return FALSE;
  const std::string key = PropertyName(name);
  auto found = FindProperty(*window, key);
  if (found != window->properties.end()) {
    found->second = data;
  } else {
    window->properties.emplace_back(key, data);
  }
  return TRUE;
}

HANDLE GetPropA(HWND handle, LPCSTR name) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr || name == nullptr)
    return nullptr;
  auto found = FindProperty(*window, PropertyName(name));
  return found != window->properties.end() ? found->second : nullptr;
}

HANDLE RemovePropA(HWND handle, LPCSTR name) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr || name == nullptr)
    return nullptr;
  auto found = FindProperty(*window, PropertyName(name));
  if (found == window->properties.end())
    return nullptr;
  // Read before the erase, which invalidates the iterator.
  HANDLE data = found->second;
  window->properties.erase(found);
  return data;
}

// Searches direct children only, in list order, so the first one wins if two share an id.
HWND GetDlgItem(HWND dialog, int id) {
  WindowRef window = LookUpWindow(dialog);
  if (window == nullptr)
    return nullptr;
  for (HWND child : window->children) {
    WindowRef control = LookUpWindow(child);
    if (control != nullptr && control->id == id)
      return child;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND handle) {
  WindowRef window = LookUpWindow(handle);
  return window != nullptr && window->parent != nullptr ? window->id : 0;
}

// A child answers its parent and a popup its owner. The other walks in this model follow the
// parent field alone and stop at a popup.
HWND GetParent(HWND handle) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr)
    return nullptr;
  return window->parent != nullptr ? window->parent : window->owner;
}

// Returns whether the window was disabled before, not whether the call succeeded; FALSE also
// stands for an unknown handle. Setting the state it already has sends no message.
BOOL EnableWindow(HWND handle, BOOL enable) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr)
    return FALSE;
  const BOOL wasDisabled = window->enabled() ? FALSE : TRUE;
  if ((enable != FALSE) == window->enabled())
    return wasDisabled;
  if (enable) {
    window->style &= ~WS_DISABLED;
  } else {
    window->style |= WS_DISABLED;
    // The style bit is set first, so a WM_KILLFOCUS handler that tries to put the focus back here
    // is refused by CanTakeFocus.
    LoseFocusWithin(handle);
  }
  NotifyChanged(*window);
  SendMessageA(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle) {
  WindowRef window = LookUpWindow(handle);
  return window != nullptr && window->enabled() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND handle, int command) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr)
    return FALSE;
  const BOOL wasVisible = window->visibleBit() ? TRUE : FALSE;
  // Every command except SW_HIDE simply shows the window.
  const bool show = command != SW_HIDE;
  if (show == window->visibleBit())
    return wasVisible;
  // Goes out before the style changes, so the handler still finds the old visibility.
  SendMessageA(handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (show) {
    window->style |= WS_VISIBLE;
  } else {
    window->style &= ~WS_VISIBLE;
    LoseFocusWithin(handle);
  }
  NotifyChanged(*window);
  return wasVisible;
}

// The window's own bit is not enough: a control with WS_VISIBLE in a hidden dialog answers FALSE.
BOOL IsWindowVisible(HWND handle) {
  WindowRef window = LookUpWindow(handle);
  if (window == nullptr)
    return FALSE;
  for (WindowRef current = window; current != nullptr; current = LookUpWindow(current->parent)) {
    if (!current->visibleBit())
      return FALSE;
  }
  return TRUE;
}

HWND SetFocus(HWND handle) {
  // A refused request leaves the focus where it is; null is allowed and clears it.
  if (handle != nullptr && (LookUpWindow(handle) == nullptr || !CanTakeFocus(handle))) {
    return nullptr;
  }
  const HWND previous = focusWindow;
  if (previous == handle)
    return previous;
  // Stored before any message goes out, so GetFocus in a WM_KILLFOCUS handler already gives the
  // new holder and a nested SetFocus there takes effect.
  focusWindow = handle;
  if (IsWindow(previous)) {
    SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
  }
  // If the WM_KILLFOCUS handler moved the focus elsewhere, the original target must not be told
  // that it has it. The observer below gets the current holder for the same reason.
  if (handle != nullptr && focusWindow == handle) {
    SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  if (WindowObserver* observer = CurrentObserver())
    observer->FocusChanged(focusWindow);
  // Checked again because the handlers may have destroyed the previous holder.
  return IsWindow(previous) ? previous : nullptr;
}

HWND GetFocus(void) {
  if (focusWindow != nullptr && !IsWindow(focusWindow))
    focusWindow = nullptr;
  return focusWindow;
}

}  // extern "C"
