#include "platform/win_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

std::vector<int> Draw(int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i)
    values.push_back(platform::rand());
  return values;
}

// Values the Windows C runtime's rand gives after srand(seed).
const std::vector<int> kSeed1 = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
const std::vector<int> kSeed0 = {38, 7719, 21238, 2437, 8855};
const std::vector<int> kSeed7 = {61, 17422, 15215, 7040};

TEST(PseudoRandomTest, UnseededThreadStartsFromSeedOne) {
  std::vector<int> values;
  std::thread([&] { values = Draw(8); }).join();
  EXPECT_EQ(values, kSeed1);
}

TEST(PseudoRandomTest, SeedingRestartsTheWindowsSequence) {
  platform::srand(0);
  EXPECT_EQ(Draw(5), kSeed0);
  platform::srand(1);
  EXPECT_EQ(Draw(8), kSeed1);
  // The whole 32-bit seed counts; a seed taken modulo 2^15 would start elsewhere.
  platform::srand(0xFFFFFFFFu);
  EXPECT_EQ(Draw(4), (std::vector<int>{35, 29739, 3374, 11141}));
}

TEST(PseudoRandomTest, EachThreadHasItsOwnGenerator) {
  platform::srand(7);
  std::vector<int> mine = {platform::rand()};

  // Another thread draws and reseeds between two of this thread's draws.
  std::vector<int> theirs;
  std::thread([&] {
    theirs = Draw(2);
    platform::srand(12345);
    platform::rand();
  }).join();

  for (int value : Draw(3))
    mine.push_back(value);
  EXPECT_EQ(mine, kSeed7);
  EXPECT_EQ(theirs, (std::vector<int>{kSeed1[0], kSeed1[1]}));
}

TEST(TimeTest, ClockAdvancesAcrossASleep) {
  DWORD before = timeGetTime();
  Sleep(30);
  DWORD after = timeGetTime();
  // Unsigned difference, as callers take it, so a wrap in between still measures right.
  DWORD elapsed = after - before;
  EXPECT_GE(elapsed, 29u);  // both readings are truncated to whole milliseconds
  EXPECT_LT(elapsed, 5000u);
}

TEST(TimeTest, SleepZeroOnlyYields) {
  // A Sleep(0) that waited for the timer would take a millisecond or more every time, in every
  // batch; on a loaded machine a yield can lose whole time slices, so the best batch decides.
  DWORD best = ~0u;
  for (int batch = 0; batch < 5; ++batch) {
    const DWORD before = timeGetTime();
    for (int i = 0; i < 200; ++i)
      Sleep(0);
    best = std::min<DWORD>(best, timeGetTime() - before);
  }
  EXPECT_LT(best, 200u);
}

}  // namespace
