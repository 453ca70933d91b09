#include "native_comments.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>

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

// The VORBIS_COMMENT block is the comment list alone; a PICTURE block is what a picture field
// holds in base64.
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
      block.resize(length);
      if (!ReadExact(file, block.data(), length))
        return std::nullopt;
      std::optional<CommentFields> comments = FieldsOfCommentList(block);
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

// The codecs of Ogg that keep their comments as Vorbis does, known by their first packet.
enum class OggCodec { Vorbis, Opus, Speex, Flac };

bool Starts(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

std::optional<OggCodec> CodecOpening(std::span<const std::uint8_t> packet) {
  if (Starts(packet, "\x01vorbis"))
    return OggCodec::Vorbis;
  if (Starts(packet, "OpusHead"))
    return OggCodec::Opus;
  if (Starts(packet, "Speex   "))
    return OggCodec::Speex;
  // The FLAC mapping: its own magic and version, a count of header packets, then the stream's
  // own marker.
  if (Starts(packet,
             "\x7F"
             "FLAC") &&
      Starts(packet.subspan(std::min<std::size_t>(packet.size(), 9)), "fLaC"))
    return OggCodec::Flac;
  return std::nullopt;
}

struct FlacBlock {
  int type;
  bool last;
  std::span<const std::uint8_t> body;
};

// A metadata block filling one packet of the FLAC mapping; nothing when its length passes the
// packet's end.
std::optional<FlacBlock> FlacBlockOf(std::span<const std::uint8_t> packet) {
  if (packet.size() < 4)
    return std::nullopt;
  const std::uint32_t length = BigEndian24(packet.data() + 1);
  if (length > packet.size() - 4)
    return std::nullopt;
  return FlacBlock{packet[0] & 0x7F, (packet[0] & 0x80) != 0, packet.subspan(4, length)};
}

using NextPacket = std::function<std::optional<OggPacket>()>;

// FLAC in Ogg puts a metadata block in each header packet after the first, the VORBIS_COMMENT
// block foremost; its PICTURE blocks follow the texts, as those of a FLAC file do.
std::optional<CommentFields> OggFlacFields(const OggPacket& first, const NextPacket& next) {
  std::optional<FlacBlock> block = FlacBlockOf(first.bytes);
  if (!block || block->type != 4)
    return std::nullopt;
  std::optional<CommentFields> fields = FieldsOfCommentList(block->body);
  if (!fields)
    return std::nullopt;
  CommentFields pictures;
  for (bool last = block->last; !last;) {
    const std::optional<OggPacket> packet = next();
    if (!packet)
      return std::nullopt;
    // Type 127 is no block: the sync code of an audio frame, after a last block left unmarked.
    if (packet->bytes.empty() || (packet->bytes[0] & 0x7F) == 0x7F)
      break;
    block = FlacBlockOf(packet->bytes);
    if (!block)
      return std::nullopt;
    if (block->type == 6)
      pictures.push_back(PictureBlockField(block->body));
    last = block->last;
  }
  for (CommentField& picture : pictures)
    fields->push_back(std::move(picture));
  return fields;
}

}  // namespace

std::optional<CommentFields> ReadOggCommentFields(File& file, std::uint64_t mostRead) {
  OggPacketReader reader;
  const OggPacketReader::Source source = [&](std::uint8_t* buffer, std::size_t length) {
    return file.Read(buffer, length);
  };
  const NextPacket next = [&]() -> std::optional<OggPacket> {
    std::optional<OggPacket> packet = reader.NextFrom(source, mostRead);
    // A lost page may have taken the packet looked for; the one after it is no stand-in.
    if (packet && packet->afterHole)
      return std::nullopt;
    return packet;
  };
  std::optional<OggPacket> packet = next();
  const std::optional<OggCodec> codec = packet ? CodecOpening(packet->bytes) : std::nullopt;
  if (!codec || !(packet = next()))
    return std::nullopt;
  switch (*codec) {
    case OggCodec::Vorbis:
      return FieldsOfCommentPacket(packet->bytes);
    case OggCodec::Opus:
      // Whatever follows the list is the packet's own binary data, no comment.
      if (!Starts(packet->bytes, "OpusTags"))
        return std::nullopt;
      return FieldsOfCommentList(packet->bytes.subspan(8));
    case OggCodec::Speex:
      return FieldsOfCommentList(packet->bytes);
    case OggCodec::Flac:
      return OggFlacFields(*packet, next);
  }
  return std::nullopt;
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
