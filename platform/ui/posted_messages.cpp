// The posted-message queue that the message loop drains.
#include <deque>

#include "window_model.h"
#include "window_observer.h"

namespace {

struct PostedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::deque<PostedMessage>& Queue() {
  static auto* queue = new std::deque<PostedMessage>;
  return *queue;
}

}  // namespace

extern "C" {

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window))
    return FALSE;
  Queue().push_back({window, message, wParam, lParam});
  if (vssuser::WindowObserver* observer = vssuser::CurrentObserver())
    observer->MessagePosted();
  return TRUE;
}

int DispatchPostedMessages(void) {
  int delivered = 0;
  while (!Queue().empty()) {
    const PostedMessage posted = Queue().front();
    Queue().pop_front();
    // A window destroyed since the post never sees its messages.
    if (!IsWindow(posted.window))
      continue;
    SendMessageA(posted.window, posted.message, posted.wParam, posted.lParam);
    ++delivered;
  }
  return delivered;
}

}  // extern "C"
