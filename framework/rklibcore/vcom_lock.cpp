#include "registries.h"
#include "vss/result_codes.h"
#include "vss/vcom.h"

// A component whose lock could not be made answers every lock request with a failure.
VssULong Class_VCOM::LockObject() {
  return RkLockAcquire(lock) != 0 ? VSS_OK : VSS_FAIL;
}

VssULong Class_VCOM::TryLockObject() {
  return RkLockTry(lock) != 0 ? VSS_OK : VSS_FAIL;
}

VssULong Class_VCOM::UnLockObject() {
  return RkLockRelease(lock) != 0 ? VSS_OK : VSS_FAIL;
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
