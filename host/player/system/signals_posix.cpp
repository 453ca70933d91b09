#include <signal.h>

#include <atomic>

#include "system/interrupt.h"

namespace player {
namespace {

std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free state");

void OnSignal(int number) {
  int none = 0;
  pendingSignal.compare_exchange_strong(none, number);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read blocked on a pipe should return and look at the flag.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() {
  return pendingSignal.load();
}

int InterruptExitStatus() {
  int number = pendingSignal.load();
  return number == 0 ? 0 : 128 + number;
}

}  // namespace player
