/*
 * Holds the interface pointers that components publish, as one list of records under one mutex.
 * Registration adds or refreshes a record, QueryInterface looks it up by component and FourCC, and
 * the component's destructor drops what is left.
 */
#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "framework/host_control.h"
#include "registries.h"
#include "vss/core.h"
#include "vss/result_codes.h"

namespace rklibcore {
namespace {

std::mutex& InterfaceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<CoreInterfaceRecord>& Interfaces() {
  static std::vector<CoreInterfaceRecord> records;
  return records;
}

}  // namespace

}  // namespace rklibcore

extern "C" {

void* RkFindInterface(const Class_VCOM* component, VssULong fourCC) {
  using namespace rklibcore;
  std::lock_guard guard(InterfaceMutex());
  for (const CoreInterfaceRecord& record : Interfaces()) {
    // The first match in registration order wins. No reference is counted here; QueryInterface
    // adds it after the lookup.
    if (record.component == component && record.fourCC == fourCC)
      return record.interfacePointer;
  }
  return nullptr;
}

void RkForgetInterfacesOf(const Class_VCOM* component) {
  using namespace rklibcore;
  std::lock_guard guard(InterfaceMutex());
  // Without this a later component at the same address would inherit the dead one's interfaces.
  std::erase_if(Interfaces(),
                [component](const CoreInterfaceRecord& r) { return r.component == component; });
}

VssULong CoreRegisterInterface(void* interfacePointer, Class_VCOM* component,
                               VssULong interfaceFourCC, VssULong value) {
  using namespace rklibcore;
  if (interfacePointer == nullptr || component == nullptr)
    return VSS_ERR_BAD_PARAM;
  std::lock_guard guard(InterfaceMutex());
  auto& records = Interfaces();
  // Registering the same interface twice refreshes it rather than listing it twice.
  auto same = std::find_if(records.begin(), records.end(), [&](const CoreInterfaceRecord& r) {
    // The component is not compared: registering the same pointer and FourCC for another component
    // moves the record to it.
    return r.interfacePointer == interfacePointer && r.fourCC == interfaceFourCC;
  });
  CoreInterfaceRecord record{interfacePointer, component, interfaceFourCC, value};
  if (same != records.end()) {
    *same = record;
    return VSS_OK;
  }
  // A C function: callers (the module's classes among them) cannot take an exception.
  try {
    // A push_back that throws leaves the list as it was, so a failure loses no earlier record.
    records.push_back(record);
  } catch (const std::bad_alloc&) {
    return VSS_FAIL;
  }
  return VSS_OK;
}

VssULong CoreUnregisterInterfaces(void* interfacePointer) {
  using namespace rklibcore;
  std::lock_guard guard(InterfaceMutex());
  // Removes the pointer under each FourCC and component it was registered for.
  auto removed = std::erase_if(Interfaces(), [interfacePointer](const CoreInterfaceRecord& r) {
    return r.interfacePointer == interfacePointer;
  });
  return removed == 0 ? VSS_ERR_NO_INTERFACE : VSS_OK;
}

}  // extern "C"

std::vector<CoreInterfaceRecord> CoreListInterfaces() {
  using namespace rklibcore;
  std::lock_guard guard(InterfaceMutex());
  return Interfaces();
}
