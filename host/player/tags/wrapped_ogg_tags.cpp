#include "wrapped_ogg_tags.h"

#include <ogg/ogg.h>

#include <cstring>
#include <vector>

#include "comment_packet.h"
#include "formats/riff_chunks.h"
#include "system/files.h"

namespace player {
namespace {

constexpr std::size_t kPiece = 64 * 1024;
// Pictures make comment headers large, but not this large; a damaged file stops here.
constexpr std::uint64_t kMostRead = 256ull * 1024 * 1024;

class OggReader {
 public:
  OggReader() { ogg_sync_init(&sync_); }
  ~OggReader() {
    ogg_sync_clear(&sync_);
    if (streamStarted_)
      ogg_stream_clear(&stream_);
  }
  OggReader(const OggReader&) = delete;
  OggReader& operator=(const OggReader&) = delete;

  void Feed(const std::uint8_t* bytes, std::size_t length) {
    char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(length));
    std::memcpy(buffer, bytes, length);
    ogg_sync_wrote(&sync_, static_cast<long>(length));
  }

  // The second packet of the first logical stream, once it is whole.
  std::optional<std::vector<std::uint8_t>> CommentPacket() {
    ogg_page page;
    while (ogg_sync_pageout(&sync_, &page) == 1) {
      if (!streamStarted_) {
        ogg_stream_init(&stream_, ogg_page_serialno(&page));
        streamStarted_ = true;
      }
      if (ogg_page_serialno(&page) != stream_.serialno)
        continue;
      ogg_stream_pagein(&stream_, &page);
      ogg_packet packet;
      while (ogg_stream_packetout(&stream_, &packet) == 1) {
        if (++packets_ == 2)
          return std::vector<std::uint8_t>(packet.packet, packet.packet + packet.bytes);
      }
    }
    return std::nullopt;
  }

 private:
  ogg_sync_state sync_{};
  ogg_stream_state stream_{};
  bool streamStarted_ = false;
  int packets_ = 0;
};

std::optional<CommentFields> ReadFields(File& file) {
  std::vector<std::uint8_t> piece(kPiece);
  piece.resize(file.Read(piece.data(), piece.size()));
  const std::optional<RiffLayout> layout = ReadRiffLayout(piece);
  const RiffChunk* data = layout ? layout->Find("data") : nullptr;
  if (data == nullptr)
    return std::nullopt;
  OggReader reader;
  std::uint64_t read = 0;
  file.Seek(static_cast<std::int64_t>(data->bodyOffset), SeekOrigin::Begin);
  while (read < kMostRead) {
    piece.resize(kPiece);
    piece.resize(file.Read(piece.data(), piece.size()));
    if (piece.empty())
      return std::nullopt;
    read += piece.size();
    reader.Feed(piece.data(), piece.size());
    if (auto packet = reader.CommentPacket()) {
      const std::optional<player::CommentPacket> parsed = ParseCommentPacket(*packet);
      if (!parsed)
        return std::nullopt;
      return FieldsOfComments(parsed->comments);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<CommentFields> ReadWrappedOggFields(const std::string& path) {
  try {
    File file = File::OpenForReading(path);
    return ReadFields(file);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

}  // namespace player
