// How the model tells a view what changed. The model works without one (tests, no display); the
// GTK view is the one observer when a display is open.
#pragma once

#include "window_model.h"

namespace vssuser {

class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  // The dialog and its controls exist; WM_INITDIALOG comes next.
  virtual void DialogCreated(const Window& dialog) = 0;
  // Any state a view shows: text, style bits, check, items, selection, range, position.
  virtual void WindowChanged(const Window& window) = 0;
  virtual void FocusChanged(HWND focus) = 0;
  // Still in the handle table while this runs; after it the handle is gone.
  virtual void WindowDestroyed(const Window& window) = 0;
  virtual void MessagePosted() = 0;
};

void SetWindowObserver(WindowObserver* observer);
WindowObserver* CurrentObserver();

inline void NotifyChanged(const Window& window) {
  if (WindowObserver* observer = CurrentObserver())
    observer->WindowChanged(window);
}

}  // namespace vssuser
