/*
 * A linear congruential generator with one state per thread, so srand() affects only the calling
 * thread; seed 1 first yields 41.
 */
#include "platform/win_time.h"

#if !defined(_WIN32)

#include <cstdint>

namespace platform {
namespace {

thread_local std::uint32_t generatorState = 1;

}  // namespace

void srand(unsigned seed) {
  generatorState = static_cast<std::uint32_t>(seed);
}

int rand() {
  generatorState = generatorState * 214013u + 2531011u;
  return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

}  // namespace platform

#endif
