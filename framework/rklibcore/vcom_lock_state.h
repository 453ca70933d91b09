// The lock behind each component, as the registries' side of the library holds it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

struct VcomLockState {
  void Lock();
  bool TryLock();
  // False when the calling thread does not hold the lock.
  bool Unlock();

 private:
  std::mutex mutex;
  std::condition_variable released;
  std::thread::id owner;
  unsigned depth = 0;
};
