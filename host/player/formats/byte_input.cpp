/*
 * Serves bytes from memory through one cursor. Read, Skip and SeekTo each clamp it to the size, so
 * `bytes_.size() - position_` cannot wrap below zero.
 */
#include "formats/byte_input.h"

#include <algorithm>
#include <cstring>

namespace player {

std::size_t MemoryByteInput::Read(void* buffer, std::size_t length) {
  std::size_t count = std::min(length, bytes_.size() - position_);
  if (count > 0)
    std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return count;
}

std::uint64_t MemoryByteInput::Skip(std::uint64_t length) {
  std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes_.size() - position_));
  position_ += count;
  return count;
}

void MemoryByteInput::SeekTo(std::uint64_t position) {
  // A position past the end lands on the end, where the next Read answers 0.
  position_ = static_cast<std::size_t>(std::min<std::uint64_t>(position, bytes_.size()));
}

std::optional<std::uint64_t> MemoryByteInput::Size() const {
  if (!seekable_)
    return std::nullopt;
  return bytes_.size();
}

}  // namespace player
