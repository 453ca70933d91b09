/*
 * Keeps the table that maps handles to windows and routes each message to the procedure for the
 * window's kind. NewWindow enters a window, LookUpWindow hands out shared references, and
 * ForgetWindow removes the entry while references still held keep the memory alive. Messages
 * arrive through Dispatch, and DefaultWindowProc supplies the common handling of text and closing.
 * The walks up the parents look up each handle again, so they end at a window with no parent in
 * the table. The table and the observer pointer are shared by the whole process.
 */
#include "window_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "window_observer.h"

namespace vssuser {
namespace {

// The table holds one reference to each live window, so a window stays in memory until
// ForgetWindow, however few others refer to it.
struct WindowTable {
  std::unordered_map<HWND, WindowRef> windows;
  // Handles are never reused, so a stale one stays invalid forever (IsWindow answers FALSE).
  std::uintptr_t nextHandle = 0x10010;
};

WindowTable& Table() {
  // Never destroyed: windows may still be looked up while other libraries unload at exit.
  static WindowTable* table = new WindowTable;
  return *table;
}

// Not owned: nothing here deletes it, so it must stay valid until it is replaced or set to null,
// which means nobody is listening.
WindowObserver* observer = nullptr;

// Continuation bytes have the form 10xxxxxx: 0xA9 is one, the lead byte 0xC3 is not.
bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

void SetWindowObserver(WindowObserver* newObserver) {
  observer = newObserver;
}
WindowObserver* CurrentObserver() {
  return observer;
}

// Only the kind and the handle are filled in; style, id, parent and the parent's child list are
// left to the caller. Handles go up in steps of 4: 0x10010, then 0x10014.
WindowRef NewWindow(WindowKind kind) {
  WindowTable& table = Table();
  auto window = std::make_shared<Window>();
  window->kind = kind;
  window->handle = reinterpret_cast<HWND>(table.nextHandle);
  table.nextHandle += 4;
  table.windows.emplace(window->handle, window);
  return window;
}

WindowRef LookUpWindow(HWND handle) {
  if (handle == nullptr)
    return nullptr;
  WindowTable& table = Table();
  auto found = table.windows.find(handle);
  return found != table.windows.end() ? found->second : nullptr;
}

void ForgetWindow(HWND handle) {
  WindowTable& table = Table();
  auto found = table.windows.find(handle);
  if (found == table.windows.end())
    return;
  // Set before the table drops its reference, so code still holding the window, such as a dispatch
  // in progress, can see that it is dead.
  found->second->destroyed = true;
  table.windows.erase(found);
}

// Returns a copy, so callers may destroy windows while going through it. The hash table gives the
// handles in no particular order.
std::vector<HWND> WindowsOwnedBy(HWND owner) {
  std::vector<HWND> owned;
  for (const auto& [handle, window] : Table().windows) {
    if (window->owner == owner)
      owned.push_back(handle);
  }
  return owned;
}

// Follows parents, not owners, so a popup does not count as inside its owner. A stale window
// handle gives false.
bool IsDescendantOrSelf(HWND ancestor, HWND window) {
  for (WindowRef current = LookUpWindow(window); current != nullptr;
       current = LookUpWindow(current->parent)) {
    if (current->handle == ancestor)
      return true;
  }
  return false;
}

bool IsReachable(const Window& window) {
  // A window being torn down is still in the table, so the flags have to be checked apart from the
  // walk.
  if (window.destroyed || window.destroying)
    return false;
  for (WindowRef current = LookUpWindow(window.handle); current != nullptr;
       current = LookUpWindow(current->parent)) {
    if (!current->visibleBit() || !current->enabled())
      return false;
  }
  return true;
}

LRESULT Dispatch(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (window.kind) {
    case WindowKind::Dialog:
      return DialogProc(window, message, wParam, lParam);
    case WindowKind::Button:
      return ButtonProc(window, message, wParam, lParam);
    case WindowKind::Static:
      return StaticProc(window, message, wParam, lParam);
    case WindowKind::ComboBox:
      return ComboBoxProc(window, message, wParam, lParam);
    case WindowKind::Trackbar:
      return TrackbarProc(window, message, wParam, lParam);
  }
  return 0;
}

LRESULT DefaultWindowProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      window.text = TextArgument(lParam);
      NotifyChanged(window);
      return TRUE;
    case WM_GETTEXT:
      return CopyText(window.text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      // Counts bytes of UTF-8, not characters, and leaves out the terminator.
      return static_cast<LRESULT>(window.text.size());
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command for itself, so they are masked off:
      // 0xF063 still counts as SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE)
        SendMessageA(window.handle, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window.handle);
      return 0;
    default:
      return 0;
  }
}

// The parent's handler runs before this returns and may destroy the control, so a caller that goes
// on using the control has to hold a reference and check destroyed.
void NotifyParent(const Window& control, WORD code) {
  SendMessageA(control.parent, WM_COMMAND, MAKEWPARAM(control.id, code),
               reinterpret_cast<LPARAM>(control.handle));
}

int CopyText(std::string_view text, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0)
    return 0;
  std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  // Backs up to the start of a sequence that would be cut. "aé" is three bytes; a buffer of 3
  // leaves room for two, the next byte is a continuation, so only "a" is copied. When the whole
  // text fits, the bound check skips the loop.
  while (count > 0 && count < text.size() && IsUtf8Continuation(text[count]))
    --count;
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

HWND FirstTabStop(const Window& dialog) {
  for (HWND child : dialog.children) {
    WindowRef control = LookUpWindow(child);
    if (control != nullptr && (control->style & WS_TABSTOP) != 0 && control->visibleBit() &&
        control->enabled()) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace vssuser
