#include <atomic>
#include <cstdlib>

#include "framework/host_control.h"
#include "vss/core.h"

namespace {

std::atomic<long> liveBlocks{0};
// Allocations still allowed to succeed before the heap starts refusing; -1 means no limit.
std::atomic<int> successesLeft{-1};

bool TakeAllocationPermit() {
  int left = successesLeft.load();
  while (left >= 0) {
    if (left == 0)
      return false;
    if (successesLeft.compare_exchange_weak(left, left - 1))
      return true;
  }
  return true;
}

}  // namespace

extern "C" {

void* CoreAlloc(VssULong /*flags*/, VssULong size) {
  if (!TakeAllocationPermit())
    return nullptr;
  // Zeroed so that a component that forgets to initialise a field fails the same way every run.
  void* block = std::calloc(1, size == 0 ? 1 : size);
  if (block != nullptr)
    ++liveBlocks;
  return block;
}

void CoreFree(void* block) {
  if (block == nullptr)
    return;
  std::free(block);
  --liveBlocks;
}

void CoreFailAllocationsAfter(int successes) {
  successesLeft = successes < 0 ? -1 : successes;
}

long CoreLiveAllocations() {
  return liveBlocks.load();
}

}  // extern "C"
