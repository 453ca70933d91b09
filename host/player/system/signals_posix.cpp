#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "system/interrupt.h"

namespace player {
namespace {

// Signals whose default action ends the process and which a handler may catch. SIGXFSZ is not
// among them: ignored, an oversized write fails with EFBIG and is reported like a full disk.
constexpr int kTerminationSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM,
                                       SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free state");

// One slot per output that can be under way at once (-j goes up to 1024). The handler reads the
// paths in place: it may not allocate, and a string could be freed under its feet.
constexpr int kSlots = 1024;
enum SlotState : int { kFree, kFilling, kHeld };
struct TemporarySlot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};
// The slots take 4 MiB. Initialised at compile time they stay untouched zero pages until used; the
// start-up loop the compiler emits otherwise writes every page and makes all of it resident.
constinit TemporarySlot temporarySlots[kSlots];

void RemoveRegisteredFiles() {
  for (TemporarySlot& slot : temporarySlots) {
    if (slot.state.load() == kHeld)
      unlink(slot.path);
  }
}

void OnSignal(int number) {
  int none = 0;
  if (pendingSignal.compare_exchange_strong(none, number))
    return;
  // Asked again: the first request has not ended the program, so end it here.
  RemoveRegisteredFiles();
  _exit(128 + pendingSignal.load());
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a read blocked on a pipe should return and look at the flag.
  action.sa_flags = 0;
  for (int number : kTerminationSignals)
    sigaction(number, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int InterruptSignal() {
  return pendingSignal.load();
}

bool InterruptedByClosedPipe() {
  return pendingSignal.load() == SIGPIPE;
}

int InterruptExitStatus() {
  int number = pendingSignal.load();
  return number == 0 ? 0 : 128 + number;
}

int RegisterTemporaryFile(const char* path) {
  if (std::strlen(path) >= PATH_MAX)
    return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (temporarySlots[i].state.compare_exchange_strong(expected, kFilling)) {
      std::strcpy(temporarySlots[i].path, path);
      temporarySlots[i].state.store(kHeld);
      return i;
    }
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kSlots)
    temporarySlots[slot].state.store(kFree);
}

}  // namespace player
