// The host core library's component base class. Slot order of the virtual table is part of the
// host ABI: do not reorder the virtual declarations below.
#pragma once

#include <stddef.h>

#include "vss/types.h"

#if defined(RKLIBCORE_BUILDING)
#define RKLIBCORE_API VSS_EXPORT
#else
#define RKLIBCORE_API VSS_IMPORT
#endif
// In a build whose classes speak Microsoft's C++ ABI, code compiled by GCC holds the classes by
// pointer only and calls no member: it must neither export nor import them in GCC's ABI.
#if defined(ROROVIDU_WINDOWS_ABI_MSVC) && !defined(_MSC_VER)
#define VSS_CLASS_API(api)
#else
#define VSS_CLASS_API(api) api
#endif

struct VcomLockState;

class VSS_CLASS_API(RKLIBCORE_API) Class_VCOM {
 public:
  Class_VCOM();
  // A copy is a new component: it takes the identity and created flag of its source but starts
  // with one reference and a lock of its own.
  Class_VCOM(const Class_VCOM& other);
  Class_VCOM& operator=(const Class_VCOM& other);

  virtual ~Class_VCOM();
  virtual VssULong Create(const void* info);
  virtual VssULong ResetData();
  virtual VssULong QueryInterface(VssULong interfaceId, void** out);

 protected:
  virtual VssULong AddInterface(VssULong value);
  virtual VssULong DeleteInterface();

 public:
  virtual VssLong AddRef();
  virtual VssLong Release();
  virtual VssLong GetRefCount();
  virtual void* DeleteInstance();
  virtual VssULong GetFourCC();
  virtual int IsCreated();

 protected:
  virtual VssULong SetCoreData(void* object, VssULong size, VssULong fourCC);
  virtual VssLong DecRef();

 private:
  virtual VssULong LockObject();
  virtual VssULong TryLockObject();
  virtual VssULong UnLockObject();

 public:
  // Allocates from the host core heap; answers null instead of throwing when memory runs out.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;

 protected:
  // Set to 1 by a derived Create that accepted its record.
  int created;

 private:
  friend class Class_VCOMLock;

  void* coreObject;
  VssULong coreSize;
  VssULong coreFourCC;
  // Changed only through the Interlocked functions on Windows and the compiler's atomic
  // builtins elsewhere, so references may be taken and dropped from any thread.
  VssLong refCount;
  VcomLockState* lock;
};

#if VSS_MSVC_ABI && defined(_M_IX86)
// The layout a host compiled by Microsoft's compiler expects: table pointer, then the state.
static_assert(sizeof(Class_VCOM) == 28);
#endif

// Scoped access to an object's lock, which the class keeps private.
class VSS_CLASS_API(RKLIBCORE_API) Class_VCOMLock {
 public:
  explicit Class_VCOMLock(Class_VCOM& object);
  ~Class_VCOMLock();
  Class_VCOMLock(const Class_VCOMLock&) = delete;
  Class_VCOMLock& operator=(const Class_VCOMLock&) = delete;

  // Non-blocking probe: 0 when the lock was taken (and released again), else nonzero.
  static VssULong TryLock(Class_VCOM& object);

 private:
  Class_VCOM& object_;
};
