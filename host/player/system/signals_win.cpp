#include <windows.h>

#include <atomic>
#include <csignal>

#include "system/interrupt.h"

namespace player {
namespace {

std::atomic<int> pendingSignal{0};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int number = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  int none = 0;
  if (pendingSignal.compare_exchange_strong(none, number))
    return TRUE;
  // A second request of the same kind ends the program at once, for a pass that no longer answers.
  return pendingSignal.load() == number ? FALSE : TRUE;
}

}  // namespace

void InstallInterruptHandlers() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int InterruptSignal() {
  return pendingSignal.load();
}

int InterruptExitStatus() {
  int number = pendingSignal.load();
  return number == 0 ? 0 : 128 + number;
}

// A temporary file is open without delete sharing while it is written, so a handler could not
// remove it; the ordinary way out removes it instead.
int RegisterTemporaryFile(const char*) {
  return -1;
}

void ForgetTemporaryFile(int) {}

}  // namespace player
