#include "vorbis_header_check.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>
#include <vector>

namespace player {
namespace {

constexpr std::size_t kPiece = 64 * 1024;
// A comment header carries the cover picture; past this much the headers are the decoder's to
// judge.
constexpr std::uint64_t kMostRead = std::uint64_t{1} << 31;

class HeaderReader {
 public:
  HeaderReader() {
    ogg_sync_init(&sync_);
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
  }
  ~HeaderReader() {
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
    if (streamStarted_)
      ogg_stream_clear(&stream_);
    ogg_sync_clear(&sync_);
  }
  HeaderReader(const HeaderReader&) = delete;
  HeaderReader& operator=(const HeaderReader&) = delete;

  void Feed(const std::uint8_t* bytes, std::size_t length) {
    char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(length));
    std::memcpy(buffer, bytes, length);
    ogg_sync_wrote(&sync_, static_cast<long>(length));
  }

  // Nothing while more is needed; "" once the three headers are read whole; else the problem.
  std::optional<std::string> Take() {
    static constexpr const char* kNames[] = {"identification", "comment", "setup"};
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
      int got;
      while ((got = ogg_stream_packetout(&stream_, &packet)) != 0) {
        if (got < 0 || vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0)
          return std::string("its ") + kNames[headers_] + " header is damaged";
        if (++headers_ == 3)
          return std::string();
      }
    }
    return std::nullopt;
  }

 private:
  ogg_sync_state sync_{};
  ogg_stream_state stream_{};
  vorbis_info info_{};
  vorbis_comment comment_{};
  bool streamStarted_ = false;
  int headers_ = 0;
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
  std::vector<std::uint8_t> piece(kPiece);
  piece.resize(input.ReadAt(0, piece.data(), piece.size()));
  if (!OpensVorbisStream(piece))
    return std::nullopt;
  HeaderReader reader;
  std::uint64_t read = 0;
  while (!piece.empty() && read < kMostRead) {
    reader.Feed(piece.data(), piece.size());
    read += piece.size();
    if (std::optional<std::string> problem = reader.Take())
      return problem->empty() ? std::nullopt
                              : std::optional<std::string>("damaged Ogg Vorbis file: " + *problem);
    piece.resize(kPiece);
    piece.resize(input.ReadAt(read, piece.data(), piece.size()));
  }
  if (read >= kMostRead)
    return std::nullopt;
  return "damaged Ogg Vorbis file: its headers are cut short, or the pages holding them damaged";
}

}  // namespace player
