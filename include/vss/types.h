// Integer types of the host boundary. The host speaks 32-bit values in `long` clothing on
// Windows; on LP64 targets `long` is 64 bits, so the aliases pick a 32-bit type there and keep
// `unsigned long` where it already is 32 bits (the Windows ABI and its mangled names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

using VssULong = std::conditional_t<sizeof(unsigned long) == 4, unsigned long, std::uint32_t>;
using VssLong = std::conditional_t<sizeof(long) == 4, long, std::int32_t>;

// A UTF-16 code unit: wchar_t where it is 16 bits (Windows), char16_t elsewhere.
using VssWChar = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;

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
