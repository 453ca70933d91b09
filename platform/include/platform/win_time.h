// Clock, yielding and the seedable pseudo-random generator as the module calls them on Windows.
#pragma once

#include "platform/win_types.h"

#if defined(_WIN32)
#include <mmsystem.h>

#include <cstdlib>

namespace platform {
// The C runtime already keeps one generator per thread.
using ::rand;
using ::srand;
}  // namespace platform
#else

// Milliseconds from an arbitrary start, never going back; wraps to 0 after 2^32 ms (49.7 days).
DWORD timeGetTime();

// Suspends the calling thread for `milliseconds`; 0 only gives up the rest of the time slice.
void Sleep(DWORD milliseconds);

namespace platform {

// The 32-bit Windows C runtime's generator, one per thread as there: a thread that never seeds
// starts from seed 1, and seeding one thread leaves the others' sequences alone. The values are
// those the Windows build draws for the same seed.
void srand(unsigned seed);
// 0 to 32767.
int rand();

}  // namespace platform

#endif
