#include "vcom_lock_state.h"
#include "vss/result_codes.h"
#include "vss/vcom.h"

void VcomLockState::Lock() {
  std::unique_lock guard(mutex);
  const auto self = std::this_thread::get_id();
  released.wait(guard, [&] { return depth == 0 || owner == self; });
  owner = self;
  ++depth;
}

bool VcomLockState::TryLock() {
  std::lock_guard guard(mutex);
  const auto self = std::this_thread::get_id();
  if (depth != 0 && owner != self)
    return false;
  owner = self;
  ++depth;
  return true;
}

bool VcomLockState::Unlock() {
  std::lock_guard guard(mutex);
  if (depth == 0 || owner != std::this_thread::get_id())
    return false;
  if (--depth == 0) {
    owner = std::thread::id();
    released.notify_one();
  }
  return true;
}

VssULong Class_VCOM::LockObject() {
  lock->Lock();
  return VSS_OK;
}

VssULong Class_VCOM::TryLockObject() {
  return lock->TryLock() ? VSS_OK : VSS_FAIL;
}

VssULong Class_VCOM::UnLockObject() {
  return lock->Unlock() ? VSS_OK : VSS_FAIL;
}

Class_VCOMLock::Class_VCOMLock(Class_VCOM& object) : object_(object) {
  object_.LockObject();
}

Class_VCOMLock::~Class_VCOMLock() {
  object_.UnLockObject();
}

VssULong Class_VCOMLock::TryLock(Class_VCOM& object) {
  VssULong result = object.TryLockObject();
  if (result == VSS_OK)
    object.UnLockObject();
  return result;
}
