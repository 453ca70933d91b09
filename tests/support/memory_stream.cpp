/*
 * Keeps written bytes in a vector, with one position_ shared by Read, Write and Seek. Write first
 * logs the call, then asks the fail rule, and only then stores and advances, so a failed write
 * changes neither bytes nor position.
 */
#include "support/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace support {

MemoryStream::MemoryStream() : MemoryStream(kFourCC_VSTM) {}

MemoryStream::MemoryStream(VssULong fourCC) : identity_(this, sizeof(MemoryStream), fourCC) {}

VssULong MemoryStream::Read(void* buffer, VssULong wanted, VssULong* delivered) {
  // Seek may leave position_ past the end; the inner min then makes the count 0 instead of letting
  // the subtraction wrap.
  std::size_t count =
      std::min<std::size_t>(wanted, bytes_.size() - std::min(position_, bytes_.size()));
  if (count != 0)
    std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  *delivered = static_cast<VssULong>(count);
  return 0;
}

VssULong MemoryStream::Write(const void* data, VssULong length, VssULong* written) {
  // Logged before the rule runs, so the vector's size is this call's 1-based number.
  writeLengths_.push_back(length);
  if (failRule_) {
    VssULong status = failRule_(static_cast<int>(writeLengths_.size()), length);
    if (status != 0) {
      if (written)
        *written = 0;
      return status;
    }
  }
  // A write past the end fills the gap with zeros: 4 bytes held, position 6 and length 2 give 8
  // bytes.
  if (bytes_.size() < position_ + length)
    bytes_.resize(position_ + length);
  if (length != 0)
    std::memcpy(bytes_.data() + position_, data, length);
  position_ += length;
  if (written)
    *written = length;
  return 0;
}

VssULong MemoryStream::Seek(VssLong offset, VssULong origin, VssULong) {
  ++seekCalls_;
  std::int64_t base = origin == kSeekBegin     ? 0
                      : origin == kSeekCurrent ? static_cast<std::int64_t>(position_)
                                               : static_cast<std::int64_t>(bytes_.size());
  std::int64_t target = base + offset;
  // A target before the start is refused and position_ stays as it was.
  if (target < 0)
    return 1;
  position_ = static_cast<std::size_t>(target);
  return 0;
}

VssULong MemoryStream::GetPosition(VssULong* position, VssULong) {
  *position = static_cast<VssULong>(position_);
  return 0;
}

void MemoryStream::FailWrite(int number, VssULong status) {
  FailWritesWhen([number, status](int n, VssULong) { return n == number ? status : 0; });
}

void MemoryStream::FailWritesFrom(int number, VssULong status) {
  FailWritesWhen([number, status](int n, VssULong) { return n >= number ? status : 0; });
}

// Replaces the previous rule, so the Fail functions do not add up.
void MemoryStream::FailWritesWhen(std::function<VssULong(int, VssULong)> rule) {
  failRule_ = std::move(rule);
}

}  // namespace support
