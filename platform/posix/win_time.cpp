/*
 * Millisecond time from the steady clock, cut to a DWORD that wraps after about 49.7 days, and a
 * Sleep whose zero merely yields the processor.
 */
#include "platform/win_time.h"

#if !defined(_WIN32)

#include <chrono>
#include <thread>

DWORD timeGetTime() {
  auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
  auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return static_cast<DWORD>(milliseconds);
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

#endif
