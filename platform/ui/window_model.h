// The windows of the model: what each one holds, the handle table, and message dispatch to each
// window class's procedure. Windows belong to the thread that runs the user interface; nothing
// here takes a lock.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win_ui.h"

namespace vssuser {

enum class WindowKind { Dialog, Button, Static, ComboBox, Trackbar };

struct ComboState {
  std::vector<std::string> items;
  int selection = -1;
  // The edit field's selection in bytes, start <= end; the field's text is the window text.
  DWORD editStart = 0;
  DWORD editEnd = 0;
};

// Windows' defaults for a new trackbar.
struct TrackbarState {
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  int lineSize = 1;
  int pageSize = 20;
  int ticFrequency = 1;
};

struct DialogState {
  DLGPROC procedure = nullptr;
  const DialogTemplate* source = nullptr;
  int defaultId = 0;  // DM_SETDEFID's; 0 leaves the BS_DEFPUSHBUTTON control as the default
};

struct Window {
  HWND handle = nullptr;
  WindowKind kind = WindowKind::Static;
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  HWND parent = nullptr;  // of a child window
  HWND owner = nullptr;   // of a popup
  std::vector<HWND> children;
  std::string text;                    // UTF-8
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units, relative to the parent's client area
  std::vector<std::pair<std::string, HANDLE>> properties;
  bool destroying = false;
  bool destroyed = false;

  WPARAM check = BST_UNCHECKED;
  ComboState combo;
  TrackbarState trackbar;
  DialogState dialog;

  bool enabled() const { return (style & WS_DISABLED) == 0; }
  bool visibleBit() const { return (style & WS_VISIBLE) != 0; }
};

// A dispatch holds its window, so a procedure that destroys it leaves the caller a dead window
// (destroyed set) rather than freed memory.
using WindowRef = std::shared_ptr<Window>;

WindowRef NewWindow(WindowKind kind);
WindowRef LookUpWindow(HWND handle);
// Takes the window out of the handle table: the handle is never valid again.
void ForgetWindow(HWND handle);
std::vector<HWND> WindowsOwnedBy(HWND owner);

bool IsDescendantOrSelf(HWND ancestor, HWND window);
// The window and all its parents are visible and enabled: a user could get at it.
bool IsReachable(const Window& window);

LRESULT Dispatch(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

// The window procedures of the classes.
LRESULT ButtonProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TrackbarProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DialogProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
// What DefWindowProc does for the messages the classes pass on.
LRESULT DefaultWindowProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_COMMAND with `code` to the control's parent.
void NotifyParent(const Window& control, WORD code);

// Copies `text` into an ANSI buffer of `size` bytes as WM_GETTEXT does, never splitting a UTF-8
// sequence; answers the bytes copied.
int CopyText(std::string_view text, LPSTR buffer, int size);
inline std::string TextArgument(LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  return text != nullptr ? std::string(text) : std::string();
}

// The first control with WS_TABSTOP that is visible and enabled, in template order.
HWND FirstTabStop(const Window& dialog);

}  // namespace vssuser
