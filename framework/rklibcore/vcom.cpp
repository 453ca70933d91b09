#include "vss/vcom.h"

#include "ref_count.h"
#include "registries.h"
#include "vss/core.h"
#include "vss/result_codes.h"

Class_VCOM::Class_VCOM()
    : created(0), coreObject(nullptr), coreSize(0), coreFourCC(0), refCount(1), lock(RkLockNew()) {
#if VSS_MSVC_ABI && defined(_M_IX86)
  // Where a host built by Microsoft's compiler finds the state (inside a member, which may name
  // the private fields; offsetof of a class with virtual functions is clang's extension).
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winvalid-offsetof"
  static_assert(offsetof(Class_VCOM, created) == 4);
  static_assert(offsetof(Class_VCOM, coreObject) == 8);
  static_assert(offsetof(Class_VCOM, refCount) == 20);
  static_assert(offsetof(Class_VCOM, lock) == 24);
#pragma clang diagnostic pop
#endif
}

// The copy is not registered under the source's range: the derived copy constructor records
// the new object's own identity with SetCoreData.
Class_VCOM::Class_VCOM(const Class_VCOM& other)
    : created(other.created),
      coreObject(other.coreObject),
      coreSize(other.coreSize),
      coreFourCC(other.coreFourCC),
      refCount(1),
      lock(RkLockNew()) {}

// An assigned object keeps its own range, references and lock, which belong to where it lives;
// it takes over what the source is.
Class_VCOM& Class_VCOM::operator=(const Class_VCOM& other) {
  if (this == &other)
    return *this;
  created = other.created;
  coreFourCC = other.coreFourCC;
  RkRecordObjectRange(this, coreObject, coreSize, coreFourCC);
  return *this;
}

Class_VCOM::~Class_VCOM() {
  RkForgetObjectRange(this);
  RkForgetInterfacesOf(this);
  RkLockDelete(lock);
}

VssULong Class_VCOM::Create(const void* /*info*/) {
  return VSS_ERR_BAD_PARAM;
}

VssULong Class_VCOM::ResetData() {
  created = 0;
  return VSS_OK;
}

VssULong Class_VCOM::QueryInterface(VssULong interfaceId, void** out) {
  void* found = RkFindInterface(this, interfaceId);
  if (out != nullptr)
    *out = found;
  if (found == nullptr)
    return VSS_ERR_NO_INTERFACE;
  AddRef();
  return VSS_OK;
}

VssULong Class_VCOM::AddInterface(VssULong /*value*/) {
  return VSS_OK;
}

VssULong Class_VCOM::DeleteInterface() {
  return VSS_OK;
}

VssLong Class_VCOM::AddRef() {
  return rklibcore::IncrementCount(&refCount);
}

VssLong Class_VCOM::Release() {
  // Acquire-release so that every write made through other references is visible to the
  // destructor run by whichever thread lets go last.
  VssLong remaining = rklibcore::DecrementCount(&refCount);
  if (remaining == 0)
    DeleteInstance();
  return remaining;
}

VssLong Class_VCOM::GetRefCount() {
  return rklibcore::ReadCount(&refCount);
}

void* Class_VCOM::DeleteInstance() {
  delete this;
  return nullptr;
}

VssULong Class_VCOM::GetFourCC() {
  return coreFourCC;
}

int Class_VCOM::IsCreated() {
  return created;
}

VssULong Class_VCOM::SetCoreData(void* object, VssULong size, VssULong fourCC) {
  coreObject = object;
  coreSize = size;
  coreFourCC = fourCC;
  RkRecordObjectRange(this, object, size, fourCC);
  return VSS_OK;
}

VssLong Class_VCOM::DecRef() {
  return rklibcore::DecrementCount(&refCount);
}

void* Class_VCOM::operator new(size_t size) noexcept {
  if constexpr (sizeof(size_t) > sizeof(VssULong)) {
    if (size > 0xFFFFFFFFu)
      return nullptr;
  }
  return CoreAlloc(1, static_cast<VssULong>(size));
}

void Class_VCOM::operator delete(void* block) noexcept {
  CoreFree(block);
}
