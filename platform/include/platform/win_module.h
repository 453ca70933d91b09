// The module's entry point. Windows calls DllMain itself; elsewhere the loader runs constructors
// and destructors of the shared object, which stand in for process attach and detach.
#pragma once

#include "platform/win_types.h"

#if defined(_WIN32)
#define PLATFORM_MODULE_ENTRY(entry)
#else
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#define WINAPI
using LPVOID = void*;

// Nothing to switch off: a shared object gets no per-thread notifications here.
inline BOOL DisableThreadLibraryCalls(HMODULE) {
  return TRUE;
}

namespace platform {
// The base address of the shared object that contains `anyAddress`, used as its instance handle.
HMODULE ModuleHandleOf(const void* anyAddress);
}  // namespace platform

#define PLATFORM_MODULE_ENTRY(entry)                                                      \
  __attribute__((constructor)) static void PlatformModuleAttach() {                       \
    entry(platform::ModuleHandleOf(reinterpret_cast<const void*>(&PlatformModuleAttach)), \
          DLL_PROCESS_ATTACH, nullptr);                                                   \
  }                                                                                       \
  __attribute__((destructor)) static void PlatformModuleDetach() {                        \
    entry(platform::ModuleHandleOf(reinterpret_cast<const void*>(&PlatformModuleDetach)), \
          DLL_PROCESS_DETACH, nullptr);                                                   \
  }
#endif
