/*
 * Exercises the core allocator through a count of live blocks and a switch that makes later
 * allocations fail. Neither belongs to a single test, so the count is compared with a value read
 * at the start, and the fixture turns the fault off after each test. Blocks granted while a fault
 * is set are freed like any other.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "framework/host_control.h"
#include "vss/core.h"

namespace {

class CoreHeapTest : public ::testing::Test {
 protected:
  void TearDown() override { CoreFailAllocationsAfter(-1); }
};

TEST_F(CoreHeapTest, BlocksAreUsableAndCountedUntilFreed) {
  const long before = CoreLiveAllocations();
  auto* block = static_cast<std::uint8_t*>(CoreAlloc(1, 4096));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4096; ++i)
    EXPECT_EQ(block[i], 0) << "at " << i;
  block[4095] = 0xAB;
  // A zero-size request still yields a non-null block that raises the count and needs its own
  // free.
  void* empty = CoreAlloc(1, 0);
  EXPECT_NE(empty, nullptr);
  EXPECT_EQ(CoreLiveAllocations(), before + 2);

  CoreFree(block);
  CoreFree(empty);
  CoreFree(nullptr);
  EXPECT_EQ(CoreLiveAllocations(), before);
}

TEST_F(CoreHeapTest, FaultLetsTheGivenNumberSucceedThenRefusesUntilTurnedOff) {
  CoreFailAllocationsAfter(2);
  void* first = CoreAlloc(1, 16);
  void* second = CoreAlloc(1, 16);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(CoreAlloc(1, 16), nullptr);
  EXPECT_EQ(CoreAlloc(1, 16), nullptr) << "the fault stays until it is turned off";

  CoreFailAllocationsAfter(-1);
  void* third = CoreAlloc(1, 16);
  EXPECT_NE(third, nullptr);
  for (void* block : {first, second, third})
    CoreFree(block);
}

TEST_F(CoreHeapTest, FaultCountIsExactAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kAllowed = 1000;
  CoreFailAllocationsAfter(kAllowed);
  std::atomic<int> granted{0};
  std::vector<std::vector<void*>> blocks(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Eight threads make 8000 requests against 1000 grants, so two threads sharing one grant
      // would push the total past 1000.
      for (int i = 0; i < kAllowed; ++i) {
        if (void* block = CoreAlloc(1, 8)) {
          ++granted;
          // Each thread fills only its own list, so this needs no lock.
          blocks[t].push_back(block);
        }
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(granted, kAllowed);
  for (auto& list : blocks) {
    for (void* block : list)
      CoreFree(block);
  }
}

}  // namespace
