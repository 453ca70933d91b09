// State the core library keeps for its components, shared between the class and the numbered
// functions but never exported. C linkage, and no C++ standard library in sight: the class may
// be built by another compiler (in Microsoft's C++ ABI) than the registries behind it.
#pragma once

#include "vss/types.h"
#include "vss/vcom.h"

extern "C" {

// Records (or, with a null object or zero size, forgets) the byte range a component occupies, so
// that any pointer into it can be traced back to the component's FourCC. `owner` is the
// component's base (or any address that stays with it) and keys the record.
void RkRecordObjectRange(const void* owner, const void* object, VssULong size, VssULong fourCC);
void RkForgetObjectRange(const void* owner);

// The interface pointer registered for `component` under `fourCC`, or null.
void* RkFindInterface(const Class_VCOM* component, VssULong fourCC);
// Drops every interface registered for a component that is going away.
void RkForgetInterfacesOf(const Class_VCOM* component);

// The lock behind each component: recursive for its owning thread, so an operation holding it
// may call another that takes it again. RkLockNew answers null when memory runs out; the others
// take what it answered, null included.
struct VcomLockState;
VcomLockState* RkLockNew();
void RkLockDelete(VcomLockState* lock);
int RkLockAcquire(VcomLockState* lock);
int RkLockTry(VcomLockState* lock);
// 0 when the calling thread does not hold the lock.
int RkLockRelease(VcomLockState* lock);

}  // extern "C"
