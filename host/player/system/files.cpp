/*
 * Holds the parts of File that need no system call of their own: moving, destruction and Skip,
 * which is built on Seek, Size and Read.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "system/files.h"

namespace player {

File::File(File&& other) noexcept
    : descriptor_(other.descriptor_),
      name_(std::move(other.name_)),
      owned_(other.owned_),
      regular_(other.regular_) {
  // Without this, both objects would close the same descriptor.
  other.descriptor_ = -1;
  other.owned_ = false;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = other.descriptor_;
    name_ = std::move(other.name_);
    owned_ = other.owned_;
    regular_ = other.regular_;
    other.descriptor_ = -1;
    other.owned_ = false;
  }
  return *this;
}

File::~File() {
  Close();
}

std::uint64_t File::Skip(std::uint64_t length) {
  if (IsRegular()) {
    std::uint64_t here = Seek(0, SeekOrigin::Current);
    std::uint64_t size = Size().value_or(here);
    // A seek may go past the end, so the step is cut to what is left: at 90 of 100 bytes, skipping
    // 50 moves 10.
    std::uint64_t step = size > here ? std::min(length, size - here) : 0;
    Seek(static_cast<std::int64_t>(step), SeekOrigin::Current);
    return step;
  }
  std::vector<unsigned char> scratch(64 * 1024);
  std::uint64_t done = 0;
  while (done < length) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(scratch.size(), length - done));
    std::size_t got = Read(scratch.data(), want);
    done += got;
    // Read comes back short at the end of the input or on an interrupt request; both end the skip.
    if (got < want)
      break;
  }
  return done;
}

}  // namespace player
