/*
 * Builds a recursive lock from an owner, a depth and a condition variable; the mutex guards only
 * these fields and is not held between Lock and Unlock. The C functions wrap it for the component
 * class and turn null locks and system errors into 0.
 */
#include "vcom_lock_state.h"

#include <new>
#include <system_error>

#include "registries.h"

void VcomLockState::Lock() {
  std::unique_lock guard(mutex);
  const auto self = std::this_thread::get_id();
  // Waiting gives up the mutex, so the owner can get in to unlock. The owner itself passes at once
  // and goes one level deeper.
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
  // Only the outermost unlock frees the lock; one waiter is woken because only one can take it.
  if (--depth == 0) {
    owner = std::thread::id();
    released.notify_one();
  }
  return true;
}

// Nothing thrown here may reach the class, whose code may have no unwinding tables of GCC's kind:
// failures become results.
extern "C" {

VcomLockState* RkLockNew() {
  return new (std::nothrow) VcomLockState;
}

void RkLockDelete(VcomLockState* lock) {
  delete lock;
}

int RkLockAcquire(VcomLockState* lock) {
  if (lock == nullptr)
    return 0;
  try {
    lock->Lock();
    return 1;
  } catch (const std::system_error&) {
    return 0;
  }
}

int RkLockTry(VcomLockState* lock) {
  if (lock == nullptr)
    return 0;
  try {
    return lock->TryLock() ? 1 : 0;
  } catch (const std::system_error&) {
    return 0;
  }
}

int RkLockRelease(VcomLockState* lock) {
  if (lock == nullptr)
    return 0;
  try {
    return lock->Unlock() ? 1 : 0;
  } catch (const std::system_error&) {
    return 0;
  }
}

}  // extern "C"
