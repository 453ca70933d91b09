// Ctrl-C as the program sees it: a request that running passes notice at their next progress
// report, so they stop cleanly and leave no half-written file.
#pragma once

namespace player {

// Catches every signal whose default would end the program (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT,
// SIGPIPE, ...) from now on. A second one ends the program at once, for a pass that no longer
// answers, after removing every temporary file still registered.
void InstallInterruptHandlers();

// The signal that asked the program to stop, 0 while none has.
int InterruptSignal();
inline bool InterruptRequested() {
  return InterruptSignal() != 0;
}

// Whether that signal says the reader of an output pipe has gone (SIGPIPE), which stops the run
// as a request would, though nobody asked.
bool InterruptedByClosedPipe();

// The exit status a shell expects after that signal (128 + its number).
int InterruptExitStatus();

// A named temporary file that a program ended by a second signal must not leave behind. Answers a
// slot for ForgetTemporaryFile, or -1 when every slot is taken (the file is then only removed on
// the ordinary way out).
int RegisterTemporaryFile(const char* path);
void ForgetTemporaryFile(int slot);

}  // namespace player
