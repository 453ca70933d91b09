#include "processor_level.h"

#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vorbis_build {

#if defined(__x86_64__) || defined(__i386__)
namespace {

constexpr bool Has(unsigned int word, int bit) {
  return ((word >> bit) & 1u) != 0;
}

}  // namespace

// The compilers' own checks differ (clang 14 knows no "x86-64-v3"), so the bits are read here.
bool ProcessorHasX86_64_V3() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
    return false;
  // SSE3, SSSE3, FMA, CMPXCHG16B, SSE4.1, SSE4.2, MOVBE, POPCNT, OSXSAVE, AVX, F16C.
  for (int bit : {0, 9, 12, 13, 19, 20, 22, 23, 27, 28, 29}) {
    if (!Has(ecx, bit))
      return false;
  }
  // AVX code faults unless the system saves the SSE and AVX register state (XCR0 bits 1 and 2).
  unsigned int xcr0Low = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  if ((xcr0Low & 0x6u) != 0x6u)
    return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0)
    return false;
  // BMI1, AVX2, BMI2.
  if (!Has(ebx, 3) || !Has(ebx, 5) || !Has(ebx, 8))
    return false;
  if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) == 0)
    return false;
  // LAHF/SAHF in 64-bit mode, LZCNT.
  return Has(ecx, 0) && Has(ecx, 5);
}
#else
bool ProcessorHasX86_64_V3() {
  return false;
}
#endif

}  // namespace vorbis_build
