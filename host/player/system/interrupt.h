// Ctrl-C as the program sees it: a request that running passes notice at their next progress
// report, so they stop cleanly and leave no half-written file.
#pragma once

namespace player {

// Catches SIGINT and SIGTERM from now on. A second signal of the same kind ends the program at
// once, for a pass that no longer answers.
void InstallInterruptHandlers();

// The signal that asked the program to stop, 0 while none has.
int InterruptSignal();
inline bool InterruptRequested() {
  return InterruptSignal() != 0;
}

// The exit status a shell expects after that signal (128 + its number).
int InterruptExitStatus();

}  // namespace player
