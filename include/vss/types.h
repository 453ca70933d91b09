// Integer types of the host boundary. The host speaks 32-bit values in `long` clothing on
// Windows; on LP64 targets `long` is 64 bits, so the aliases pick a 32-bit type there and keep
// `unsigned long` where it already is 32 bits (the Windows ABI and its mangled names).
//
// Every header of this folder needs only <stdint.h> and <stddef.h>, so a host built without a
// C++ standard library (or with another compiler's) can include them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) || (defined(__SIZEOF_LONG__) && __SIZEOF_LONG__ == 4)
using VssULong = unsigned long;
using VssLong = long;
#else
using VssULong = uint32_t;
using VssLong = int32_t;
#endif

// A UTF-16 code unit: wchar_t on Windows, where it is 16 bits, char16_t elsewhere.
#if defined(_WIN32)
using VssWChar = wchar_t;
#else
using VssWChar = char16_t;
#endif

// An opaque window handle as it crosses the boundary.
using VssWindow = void*;

static_assert(sizeof(VssULong) == 4 && sizeof(VssLong) == 4 && sizeof(VssWChar) == 2);

#if defined(_WIN32)
#define VSS_EXPORT __declspec(dllexport)
#define VSS_IMPORT __declspec(dllimport)
#else
#define VSS_EXPORT __attribute__((visibility("default")))
#define VSS_IMPORT __attribute__((visibility("default")))
#endif

// The class boundary speaks one compiler's C++ ABI: Microsoft's when this is set (clang in its
// MSVC mode builds the classes), GCC's otherwise.
#if defined(_MSC_VER)
#define VSS_MSVC_ABI 1
#else
#define VSS_MSVC_ABI 0
#endif
