#include "support/file_size_limit.h"

namespace support {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // Going over the limit raises SIGXFSZ, which would end the test program; ignored, the write
  // fails with EFBIG instead.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previousAction_);
  if (getrlimit(RLIMIT_FSIZE, &previous_) != 0)
    return;
  rlimit limit = previous_;
  limit.rlim_cur = bytes;
  active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (active_)
    setrlimit(RLIMIT_FSIZE, &previous_);
  sigaction(SIGXFSZ, &previousAction_, nullptr);
}

}  // namespace support
