#include "vorbis_header_check.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>
#include <vector>

#include "formats/ogg_packet_reader.h"

namespace player {
namespace {

constexpr std::size_t kPiece = 64 * 1024;
// A comment header carries the cover picture; past this much the headers are the decoder's to
// judge.
constexpr std::uint64_t kMostRead = std::uint64_t{1} << 31;

// libvorbis's records of what the headers hold, kept only to be filled.
class VorbisHeaders {
 public:
  VorbisHeaders() {
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
  }
  ~VorbisHeaders() {
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  VorbisHeaders(const VorbisHeaders&) = delete;
  VorbisHeaders& operator=(const VorbisHeaders&) = delete;

  bool Take(const OggPacket& packet) {
    ogg_packet raw{};
    raw.packet = const_cast<unsigned char*>(packet.bytes.data());
    raw.bytes = static_cast<long>(packet.bytes.size());
    raw.b_o_s = packet.beginsStream ? 1 : 0;
    raw.packetno = static_cast<ogg_int64_t>(packet.number);
    return vorbis_synthesis_headerin(&info_, &comment_, &raw) == 0;
  }

 private:
  vorbis_info info_{};
  vorbis_comment comment_{};
};

// The first page opens a stream whose first packet is a Vorbis identification header.
bool OpensVorbisStream(const std::vector<std::uint8_t>& head) {
  if (head.size() < 27 + 7 || std::memcmp(head.data(), "OggS", 4) != 0)
    return false;
  const std::size_t body = 27 + head[26];
  return head.size() >= body + 7 && std::memcmp(head.data() + body, "\x01vorbis", 7) == 0;
}

}  // namespace

std::optional<std::string> VorbisHeaderProblem(RandomAccessInput& input) {
  static constexpr const char* kNames[] = {"identification", "comment", "setup"};
  std::vector<std::uint8_t> head(kPiece);
  head.resize(input.ReadAt(0, head.data(), head.size()));
  if (!OpensVorbisStream(head))
    return std::nullopt;
  OggPacketReader reader;
  reader.Feed(head);
  const OggPacketReader::Source source = [&](std::uint8_t* buffer, std::size_t length) {
    return input.ReadAt(reader.fed(), buffer, length);
  };
  VorbisHeaders headers;
  for (int header = 0; header < 3; ++header) {
    const std::optional<OggPacket> packet = reader.NextFrom(source, kMostRead);
    if (!packet) {
      if (reader.fed() >= kMostRead)
        return std::nullopt;
      return "damaged Ogg Vorbis file: its headers are cut short, or the pages holding them "
             "damaged";
    }
    if (packet->afterHole || !headers.Take(*packet))
      return std::string("damaged Ogg Vorbis file: its ") + kNames[header] + " header is damaged";
  }
  return std::nullopt;
}

bool StartsVorbisStream(RandomAccessInput& input) {
  // The identification header is 30 bytes, so the page that holds it has few lacing values.
  std::vector<std::uint8_t> head(27 + 255 + 7);
  head.resize(input.ReadAt(0, head.data(), head.size()));
  return OpensVorbisStream(head);
}

}  // namespace player
