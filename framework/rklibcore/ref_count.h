// Atomic updates of a component's plain reference count. The Windows builds use the Interlocked
// functions a host compiled by Microsoft's compiler would use on the same field; other targets
// the compiler's builtins, with the same ordering: a release makes every earlier write visible
// to whichever thread destroys the object.
#pragma once

#include "vss/types.h"

#if defined(_MSC_VER)
// Clang in its MSVC mode knows these without a header; they compile to locked instructions.
extern "C" long _InterlockedIncrement(long volatile* value);
extern "C" long _InterlockedDecrement(long volatile* value);
extern "C" long _InterlockedCompareExchange(long volatile* value, long exchange, long comparand);
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace rklibcore {

inline VssLong IncrementCount(VssLong* count) {
#if defined(_MSC_VER)
  return _InterlockedIncrement(count);
#elif defined(_WIN32)
  return InterlockedIncrement(count);
#else
  return __atomic_add_fetch(count, 1, __ATOMIC_RELAXED);
#endif
}

inline VssLong DecrementCount(VssLong* count) {
#if defined(_MSC_VER)
  return _InterlockedDecrement(count);
#elif defined(_WIN32)
  return InterlockedDecrement(count);
#else
  return __atomic_sub_fetch(count, 1, __ATOMIC_ACQ_REL);
#endif
}

inline VssLong ReadCount(VssLong* count) {
#if defined(_MSC_VER)
  return _InterlockedCompareExchange(count, 0, 0);
#elif defined(_WIN32)
  return InterlockedCompareExchange(count, 0, 0);
#else
  return __atomic_load_n(count, __ATOMIC_ACQUIRE);
#endif
}

}  // namespace rklibcore
