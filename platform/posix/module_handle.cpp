/*
 * Finds the loaded image that holds an address; null when dladdr finds none.
 */
#include <dlfcn.h>

#include "platform/win_module.h"

namespace platform {

HMODULE ModuleHandleOf(const void* anyAddress) {
  Dl_info info{};
  if (dladdr(anyAddress, &info) == 0)
    return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

}  // namespace platform
