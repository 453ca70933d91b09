// Caps the size of any file this process writes while it lives. Unlike permissions it stops
// root too, so tests can make a write fail part way on any account.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace support {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool active() const { return active_; }

 private:
  rlimit previous_{};
  struct sigaction previousAction_ {};
  bool active_ = false;
};

}  // namespace support
