#include "native_comments.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "comment_packet.h"
#include "formats/ogg_packet_reader.h"
#include "tags/picture_field.h"

namespace player {
namespace {

// Comment headers with pictures are large, but a damaged length is stopped here.
constexpr std::uint64_t kLargestComments = std::uint64_t{1} << 32;

std::uint32_t BigEndian24(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
}

bool ReadExact(File& file, void* buffer, std::size_t length) {
  return file.Read(buffer, length) == length;
}

// A FLAC file may start with an ID3v2 tag, which the stream marker follows.
bool PassFlacMarker(File& file) {
  std::array<std::uint8_t, 10> head{};
  if (!ReadExact(file, head.data(), 4))
    return false;
  if (std::memcmp(head.data(), "ID3", 3) == 0) {
    if (!ReadExact(file, head.data() + 4, 6))
      return false;
    const std::uint64_t size = (std::uint64_t{head[6]} & 0x7F) << 21 |
                               (std::uint64_t{head[7]} & 0x7F) << 14 |
                               (std::uint64_t{head[8]} & 0x7F) << 7 | (head[9] & 0x7F);
    const bool footer = (head[5] & 0x10) != 0;
    if (file.Skip(size + (footer ? 10 : 0)) != size + (footer ? 10 : 0) ||
        !ReadExact(file, head.data(), 4))
      return false;
  }
  return std::memcmp(head.data(), "fLaC", 4) == 0;
}

// The VORBIS_COMMENT block is a comment header without its packet type and framing bit; a
// PICTURE block is what a picture field holds in base64.
std::optional<CommentFields> ReadFlacTags(File& file) {
  if (!PassFlacMarker(file))
    return std::nullopt;
  CommentFields fields;
  CommentFields pictures;
  std::vector<std::uint8_t> block;
  for (bool last = false; !last;) {
    std::uint8_t head[4];
    if (!ReadExact(file, head, 4))
      return std::nullopt;
    last = (head[0] & 0x80) != 0;
    const std::uint32_t length = BigEndian24(head + 1);
    const int type = head[0] & 0x7F;
    if (type == 4) {
      block.assign({3, 'v', 'o', 'r', 'b', 'i', 's'});
      block.resize(block.size() + length);
      if (!ReadExact(file, block.data() + 7, length))
        return std::nullopt;
      block.push_back(1);
      std::optional<CommentFields> comments = FieldsOfCommentPacket(block);
      if (!comments)
        return std::nullopt;
      fields = std::move(*comments);
    } else if (type == 6) {
      block.resize(length);
      if (!ReadExact(file, block.data(), length))
        return std::nullopt;
      pictures.push_back(PictureBlockField(block));
    } else if (file.Skip(length) != length) {
      return std::nullopt;
    }
    block.clear();
    block.shrink_to_fit();
  }
  for (CommentField& picture : pictures)
    fields.push_back(std::move(picture));
  return fields;
}

}  // namespace

std::optional<CommentFields> ReadOggCommentFields(File& file, std::uint64_t mostRead) {
  OggPacketReader reader;
  const OggPacketReader::Source source = [&](std::uint8_t* buffer, std::size_t length) {
    return file.Read(buffer, length);
  };
  std::optional<OggPacket> packet;
  for (int number = 0; number < 2; ++number) {
    packet = reader.NextFrom(source, mostRead);
    if (!packet)
      return std::nullopt;
  }
  return FieldsOfCommentPacket(packet->bytes);
}

std::optional<CommentFields> ReadNativeComments(const std::string& path) {
  try {
    File file = File::OpenForReading(path);
    std::uint8_t magic[4] = {};
    const std::size_t got = file.Read(magic, sizeof magic);
    file.Seek(0, SeekOrigin::Begin);
    if (got == 4 && std::memcmp(magic, "OggS", 4) == 0)
      return ReadOggCommentFields(file, kLargestComments);
    if (got == 4 && (std::memcmp(magic, "fLaC", 4) == 0 || std::memcmp(magic, "ID3", 3) == 0))
      return ReadFlacTags(file);
  } catch (const FileError&) {
  }
  return std::nullopt;
}

}  // namespace player
