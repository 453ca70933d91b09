// One connection to the test's X server, and the window searches both display suites make on it.
// Include it after everything else: Xlib's macros (True, None, Status...) would leak into them.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <thread>

namespace support {

class XConnection {
 public:
  XConnection() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreErrors); }
  ~XConnection() {
    if (display_ != nullptr)
      XCloseDisplay(display_);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  bool connected() const { return display_ != nullptr; }
  Display* display() const { return display_; }

  // On the screen now (X gives every window a width of at least one pixel).
  bool Viewable(Window window, int widerThan = 0) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable && attributes.width > widerThan;
  }

  // The first window below `parent`, depth first, that `accept` takes.
  template <typename Accept>
  std::optional<Window> FindWindow(Window parent, const Accept& accept) const {
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, parent, &root, &parentOfParent, &children, &count) == 0)
      return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i)
      found = accept(children[i]) ? children[i] : FindWindow(children[i], accept);
    if (children != nullptr)
      XFree(children);
    return found;
  }

  // FindWindow from the root, asked again every `step` until `patience` has passed.
  template <typename Accept>
  std::optional<Window> WaitForWindow(const Accept& accept, std::chrono::milliseconds step,
                                      std::chrono::seconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto window = FindWindow(DefaultRootWindow(display_), accept))
        return window;
      std::this_thread::sleep_for(step);
    }
    return std::nullopt;
  }

 private:
  // Windows come and go while a test looks at them; an error about one that has gone is no
  // reason to stop.
  static int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

  Display* display_;
};

}  // namespace support
