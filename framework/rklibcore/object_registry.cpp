#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

#include "framework/host_control.h"
#include "registries.h"
#include "vss/core.h"

namespace rklibcore {
namespace {

struct ObjectRange {
  std::uintptr_t begin;
  std::uintptr_t end;
  VssULong fourCC;
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<const void*, ObjectRange>& Ranges() {
  static std::unordered_map<const void*, ObjectRange> ranges;
  return ranges;
}

}  // namespace

}  // namespace rklibcore

extern "C" {

// A range that cannot be stored leaves the object unknown, as one that never recorded itself:
// nothing may be thrown back into the class.
void RkRecordObjectRange(const void* owner, const void* object, VssULong size, VssULong fourCC) {
  using namespace rklibcore;
  std::lock_guard guard(RegistryMutex());
  if (object == nullptr || size == 0) {
    Ranges().erase(owner);
    return;
  }
  auto begin = reinterpret_cast<std::uintptr_t>(object);
  try {
    Ranges()[owner] = ObjectRange{begin, begin + size, fourCC};
  } catch (const std::bad_alloc&) {
    Ranges().erase(owner);
  }
}

void RkForgetObjectRange(const void* owner) {
  using namespace rklibcore;
  std::lock_guard guard(RegistryMutex());
  Ranges().erase(owner);
}

void CoreRecordComponent(const void* object, VssULong size, VssULong fourCC) {
  RkRecordObjectRange(object, object, size, fourCC);
}

void CoreForgetComponent(const void* object) {
  RkForgetObjectRange(object);
}

}  // extern "C"

extern "C" VssULong CoreGetObjectFourCC(const void* object) {
  using namespace rklibcore;
  if (object == nullptr)
    return 0;
  auto address = reinterpret_cast<std::uintptr_t>(object);
  std::lock_guard guard(RegistryMutex());
  // A component may hold another one as a member; the innermost range names the object asked
  // about.
  const ObjectRange* best = nullptr;
  for (const auto& [owner, range] : Ranges()) {
    if (address < range.begin || address >= range.end)
      continue;
    if (best == nullptr || range.end - range.begin < best->end - best->begin)
      best = &range;
  }
  return best == nullptr ? 0 : best->fourCC;
}
