// The host core library's component base class. Slot order of the virtual table is part of the
// host ABI: do not reorder the virtual declarations below.
#pragma once

#include <atomic>
#include <cstddef>

#include "vss/types.h"

#if defined(RKLIBCORE_BUILDING)
#define RKLIBCORE_API VSS_EXPORT
#else
#define RKLIBCORE_API VSS_IMPORT
#endif

struct VcomLockState;

class RKLIBCORE_API Class_VCOM {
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
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

 protected:
  // Set to 1 by a derived Create that accepted its record.
  int created;

 private:
  friend class Class_VCOMLock;

  void* coreObject;
  VssULong coreSize;
  VssULong coreFourCC;
  std::atomic<VssLong> refCount;
  VcomLockState* lock;
};

// Scoped access to an object's lock, which the class keeps private.
class RKLIBCORE_API Class_VCOMLock {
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
