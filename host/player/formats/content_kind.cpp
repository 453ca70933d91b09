#include "formats/content_kind.h"

#include <cstring>
#include <exception>
#include <vector>

#include "formats/riff_chunks.h"
#include "system/files.h"

namespace player {
namespace {

// A first Ogg page, beginning a stream, whose first packet is a Vorbis identification header.
bool StartsOggVorbis(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kPageHeader = 27;
  if (bytes.size() < kPageHeader || std::memcmp(bytes.data(), "OggS", 4) != 0 || bytes[4] != 0 ||
      (bytes[5] & 0x02) == 0)
    return false;
  const std::size_t packet = kPageHeader + bytes[26];
  return bytes.size() >= packet + 7 && std::memcmp(bytes.data() + packet, "\x01vorbis", 7) == 0;
}

}  // namespace

ContentKind ContentKindOf(std::span<const std::uint8_t> head) {
  if (StartsOggVorbis(head))
    return ContentKind::OggVorbis;
  if (!IsRiffWaveHead(head.data(), head.size()))
    return ContentKind::Other;
  const std::optional<RiffLayout> layout = ReadRiffLayout(head);
  const RiffChunk* format = layout ? layout->Find("fmt ") : nullptr;
  if (format == nullptr || format->availableSize < 2 ||
      LittleEndian16(head.data() + format->bodyOffset) != kOggVorbisFormatTag)
    return ContentKind::Other;
  // The data chunk may lie beyond the head; when its start is within, it must start the stream.
  constexpr std::size_t kFirstPageStart = 64;
  const RiffChunk* data = layout->Find("data");
  if (data != nullptr && data->availableSize >= kFirstPageStart &&
      !StartsOggVorbis(head.subspan(data->bodyOffset, data->availableSize)))
    return ContentKind::Other;
  return ContentKind::RiffOggVorbis;
}

ContentKind ContentKindOfFile(const std::string& path) {
  try {
    File file = File::OpenForReading(path);
    std::vector<std::uint8_t> head(kContentHeadBytes);
    head.resize(file.Read(head.data(), head.size()));
    return ContentKindOf(head);
  } catch (const std::exception&) {
    return ContentKind::Other;
  }
}

}  // namespace player
