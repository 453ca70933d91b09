/* The GCC thread runtime that every shipped file links statically (winpthreads) calls
 * GetTickCount64 to time its waits; Windows XP has no such function, and an import of it alone
 * keeps the host, the module and its libraries from loading there. The linker takes the import
 * slot from here before it looks in kernel32's import library: the slot points to a function
 * that uses the system's GetTickCount64 where there is one and the performance counter, which
 * every Windows since 2000 has, where there is none. */
#include <string.h>
#include <windows.h>

#include "windows_runtime/tick_count.h"

typedef ULONGLONG(WINAPI* TickCountProc)(void);

/* Looked up once; two threads that look it up at the same time find the same answer. */
static TickCountProc volatile systemTickCount64;
static LONG volatile lookedUp;

ULONGLONG WINAPI RoroviduTickCountFromCounter(void) {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 ||
      !QueryPerformanceCounter(&count)) {
    return GetTickCount();
  }
  /* In two steps, so that a counter of several GHz does not overflow within the year. */
  const ULONGLONG ticks = (ULONGLONG)count.QuadPart;
  const ULONGLONG perSecond = (ULONGLONG)frequency.QuadPart;
  return ticks / perSecond * 1000u + ticks % perSecond * 1000u / perSecond;
}

static ULONGLONG WINAPI TickCount64(void) {
  if (!lookedUp) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    FARPROC found = kernel != NULL ? GetProcAddress(kernel, "GetTickCount64") : NULL;
    TickCountProc proc;
    memcpy(&proc, &found, sizeof proc);
    systemTickCount64 = proc;
    InterlockedExchange(&lookedUp, 1);
  }
  return systemTickCount64 != NULL ? systemTickCount64() : RoroviduTickCountFromCounter();
}

/* The name the import slot has on 32-bit Windows: __imp_ + the decorated _GetTickCount64@0. */
TickCountProc roroviduGetTickCount64Slot __asm__("__imp__GetTickCount64@0") = TickCount64;
