#include "track_texts.h"

#include <cstring>

namespace rorovidu {

std::string_view TrackText(const VSSTrackInfo* info, std::uint32_t offset) {
  if (info == nullptr)
    return {};
  // 64 bits so that an offset near 2^32 cannot wrap round to a small start.
  const std::uint64_t start = std::uint64_t{kTrackInfoTextArea} + offset;
  if (start >= info->Size)
    return {};
  const char* text = reinterpret_cast<const char*>(info) + start;
  const std::size_t room = static_cast<std::size_t>(info->Size - start);
  const void* nul = std::memchr(text, 0, room);
  if (nul == nullptr)
    return {};
  return {text, static_cast<std::size_t>(static_cast<const char*>(nul) - text)};
}

}  // namespace rorovidu
