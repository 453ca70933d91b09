#include <cstdint>
#include <mutex>
#include <unordered_map>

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

std::unordered_map<const Class_VCOM*, ObjectRange>& Ranges() {
  static std::unordered_map<const Class_VCOM*, ObjectRange> ranges;
  return ranges;
}

}  // namespace

void RecordObjectRange(const Class_VCOM* owner, const void* object, VssULong size,
                       VssULong fourCC) {
  std::lock_guard guard(RegistryMutex());
  if (object == nullptr || size == 0) {
    Ranges().erase(owner);
    return;
  }
  auto begin = reinterpret_cast<std::uintptr_t>(object);
  Ranges()[owner] = ObjectRange{begin, begin + size, fourCC};
}

void ForgetObjectRange(const Class_VCOM* owner) {
  std::lock_guard guard(RegistryMutex());
  Ranges().erase(owner);
}

}  // namespace rklibcore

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
