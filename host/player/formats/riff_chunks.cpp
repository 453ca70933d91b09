#include "formats/riff_chunks.h"

#include <algorithm>
#include <cstring>

namespace player {

bool IsRiffWaveHead(const std::uint8_t* bytes, std::size_t length) {
  return length >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 &&
         std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

const RiffChunk* RiffLayout::Find(const std::string& id) const {
  auto found =
      std::find_if(chunks.begin(), chunks.end(), [&](const RiffChunk& c) { return c.id == id; });
  return found == chunks.end() ? nullptr : &*found;
}

std::uint16_t LittleEndian16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool IsChunkId(const std::uint8_t* bytes) {
  return std::all_of(bytes, bytes + 4, [](std::uint8_t b) { return b >= 0x20 && b < 0x7F; });
}

std::optional<RiffLayout> ReadRiffLayout(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
    return std::nullopt;
  RiffLayout layout;
  layout.riffSize = LittleEndian32(bytes.data() + 4);
  layout.form.assign(reinterpret_cast<const char*>(bytes.data() + 8), 4);
  std::uint64_t at = 12;
  while (at + 8 <= bytes.size() && IsChunkId(bytes.data() + at)) {
    RiffChunk chunk;
    chunk.id.assign(reinterpret_cast<const char*>(bytes.data() + at), 4);
    chunk.declaredSize = LittleEndian32(bytes.data() + at + 4);
    chunk.bodyOffset = at + 8;
    chunk.availableSize =
        std::min<std::uint64_t>(chunk.declaredSize, bytes.size() - chunk.bodyOffset);
    layout.chunks.push_back(chunk);
    if (chunk.availableSize < chunk.declaredSize)
      break;
    at = chunk.bodyOffset + chunk.declaredSize + (chunk.declaredSize & 1);
  }
  return layout;
}

std::vector<std::pair<std::string, std::string>> ReadInfoTexts(std::span<const std::uint8_t> list) {
  std::vector<std::pair<std::string, std::string>> texts;
  if (list.size() < 4 || std::memcmp(list.data(), "INFO", 4) != 0)
    return texts;
  std::size_t at = 4;
  while (at + 8 <= list.size() && IsChunkId(list.data() + at)) {
    std::uint32_t length = LittleEndian32(list.data() + at + 4);
    std::size_t body = at + 8;
    if (length > list.size() - body)
      break;
    std::string text(reinterpret_cast<const char*>(list.data() + body), length);
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    texts.emplace_back(std::string(reinterpret_cast<const char*>(list.data() + at), 4),
                       std::move(text));
    at = body + length + (length & 1);
  }
  return texts;
}

}  // namespace player
