#include <windows.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <string>
#include <vector>

#include "system/interrupt.h"
#include "utf16_win.h"

namespace player {
namespace {

constexpr std::size_t kTemporarySlots = 256;
// The system ends a program this long after a closed console window, logoff or shutdown.
constexpr DWORD kCloseGraceMilliseconds = 4000;

std::atomic<int> pendingSignal{0};

// The handler runs on a thread of its own, not inside an interrupted one, so it may lock.
std::mutex temporaryMutex;
std::vector<std::wstring> temporaryFiles(kTemporarySlots);

// Temporary files are open with delete sharing, so a name can go while its handle is open; the
// file itself goes as the program ends and closes it.
void RemoveTemporaryFiles() {
  std::lock_guard guard(temporaryMutex);
  for (std::wstring& path : temporaryFiles) {
    if (!path.empty())
      DeleteFileW(path.c_str());
    path.clear();
  }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int number = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  int none = 0;
  if (!pendingSignal.compare_exchange_strong(none, number)) {
    // A second request ends the program at once, for a pass that no longer answers, with the
    // status a shell gives a program that a signal ended (the system's own handler would end it
    // with status 0 under Wine). Nothing else of the program runs after this.
    RemoveTemporaryFiles();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(128 + number));
    return TRUE;
  }
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
    return TRUE;
  // After a closed window, a logoff or a shutdown the system ends the program as soon as this
  // returns: the passes get the time it allows to stop the ordinary way, which ends the program
  // from under this wait.
  Sleep(kCloseGraceMilliseconds);
  RemoveTemporaryFiles();
  return TRUE;
}

}  // namespace

void InstallInterruptHandlers() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int InterruptSignal() {
  return pendingSignal.load();
}

// A closed pipe fails the write here; no signal tells of it.
bool InterruptedByClosedPipe() {
  return false;
}

int InterruptExitStatus() {
  int number = pendingSignal.load();
  return number == 0 ? 0 : 128 + number;
}

int RegisterTemporaryFile(const char* path) {
  std::wstring wide = WideFromUtf8(path);
  std::lock_guard guard(temporaryMutex);
  for (std::size_t slot = 0; slot < temporaryFiles.size(); ++slot) {
    if (temporaryFiles[slot].empty()) {
      temporaryFiles[slot] = std::move(wide);
      return static_cast<int>(slot);
    }
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kTemporarySlots)
    return;
  std::lock_guard guard(temporaryMutex);
  temporaryFiles[static_cast<std::size_t>(slot)].clear();
}

}  // namespace player
