/*
 * Takes apart RIFF bytes already in memory. ReadRiffLayout wraps them in a small input and lets
 * RiffWalker step from header to header, noting where each body lies and how much of it is there,
 * without copying any body. Callers then look a chunk up by id and hand its body to
 * DecodeFormatChunk or ReadInfoTexts, which check lengths before reading. The little-endian
 * helpers and IsChunkId check nothing: their caller must have 2 or 4 bytes ready.
 */
#include "formats/riff_chunks.h"

#include <algorithm>
#include <cstring>

#include "formats/riff_walker.h"

namespace player {
namespace {

// Bytes held in memory, seen by the chunk walker without a copy.
class SpanInput : public ByteInput {
 public:
  explicit SpanInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(void* buffer, std::size_t length) override {
    const std::size_t count = std::min(length, bytes_.size() - position_);
    if (count > 0)
      std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }
  std::uint64_t Skip(std::uint64_t length) override {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes_.size() - position_));
    position_ += count;
    return count;
  }
  bool CanSeek() const override { return true; }
  void SeekTo(std::uint64_t position) override {
    position_ = static_cast<std::size_t>(std::min<std::uint64_t>(position, bytes_.size()));
  }
  std::optional<std::uint64_t> Size() const override { return bytes_.size(); }
  const std::string& name() const override { return name_; }

 private:
  // Borrowed: the bytes must outlive this input.
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  std::string name_ = "memory";
};

}  // namespace

bool IsRiffWaveHead(const std::uint8_t* bytes, std::size_t length) {
  return length >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 &&
         std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

const RiffChunk* RiffLayout::Find(const std::string& id) const {
  auto found =
      std::find_if(chunks.begin(), chunks.end(), [&](const RiffChunk& c) { return c.id == id; });
  // Points into `chunks`, so it is good only while the layout lives and its list is unchanged.
  // With duplicate ids the first one wins.
  return found == chunks.end() ? nullptr : &*found;
}

std::uint16_t LittleEndian16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  // Each byte is widened to unsigned before its shift: as a plain int, a top byte of 0x80 or more
  // shifted by 24 would reach the sign bit.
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
  // Only recorded: the walk below is bounded by the bytes in hand, not by this size.
  layout.riffSize = LittleEndian32(bytes.data() + 4);
  layout.form.assign(reinterpret_cast<const char*>(bytes.data() + 8), 4);
  SpanInput input(bytes);
  input.SeekTo(12);
  // The walker keeps its own count and never asks the input, so it must be told the same 12 the
  // input was moved to, or every bodyOffset would be off.
  RiffWalker walker(input, 12);
  ChunkHeader header;
  while (walker.Next(header) == ChunkStep::Chunk) {
    RiffChunk chunk;
    chunk.id = header.id;
    chunk.declaredSize = header.size;
    chunk.bodyOffset = header.body();
    chunk.availableSize = walker.Skip(header.size);
    layout.chunks.push_back(chunk);
    if (chunk.availableSize < chunk.declaredSize)
      break;
    // Bodies are padded to an even length: a 5-byte body at offset 20 ends at 25, and the next
    // header begins at 26. A pad byte missing at the very end does no harm, as Next then meets the
    // end.
    walker.Skip(header.size & 1);
  }
  return layout;
}

std::optional<VSSWaveFormat> DecodeFormatChunk(std::span<const std::uint8_t> body) {
  if (body.size() < 16)
    return std::nullopt;
  VSSWaveFormat format{};
  format.formatTag = LittleEndian16(body.data());
  format.channels = LittleEndian16(body.data() + 2);
  format.samplesPerSec = LittleEndian32(body.data() + 4);
  format.avgBytesPerSec = LittleEndian32(body.data() + 8);
  format.blockAlign = LittleEndian16(body.data() + 12);
  format.bitsPerSample = LittleEndian16(body.data() + 14);
  return format;
}

std::vector<std::pair<std::string, std::string>> ReadInfoTexts(std::span<const std::uint8_t> list) {
  std::vector<std::pair<std::string, std::string>> texts;
  if (list.size() < 4 || std::memcmp(list.data(), "INFO", 4) != 0)
    return texts;
  std::size_t at = 4;
  while (at + 8 <= list.size() && IsChunkId(list.data() + at)) {
    std::uint32_t length = LittleEndian32(list.data() + at + 4);
    std::size_t body = at + 8;
    // Compared with what is left rather than by adding to `body`, so a huge length cannot overflow
    // the sum. The loop condition has already ensured that `body` is within the list.
    if (length > list.size() - body)
      break;
    std::string text(reinterpret_cast<const char*>(list.data() + body), length);
    // The text ends at its first NUL; anything after that is dropped too.
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    texts.emplace_back(std::string(reinterpret_cast<const char*>(list.data() + at), 4),
                       std::move(text));
    at = body + length + (length & 1);
  }
  return texts;
}

}  // namespace player
