#include "formats/ogg_packet_reader.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace player {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

class OggSync {
 public:
  OggSync() { ogg_sync_init(&state_); }
  ~OggSync() { ogg_sync_clear(&state_); }
  OggSync(const OggSync&) = delete;
  OggSync& operator=(const OggSync&) = delete;

  // Room for `length` more bytes; libogg answers nothing when it cannot grow its buffer.
  char* Room(std::size_t length) {
    char* room = ogg_sync_buffer(&state_, static_cast<long>(length));
    if (room == nullptr)
      throw std::bad_alloc();
    return room;
  }
  void Wrote(std::size_t length) { ogg_sync_wrote(&state_, static_cast<long>(length)); }
  ogg_sync_state* get() { return &state_; }

 private:
  ogg_sync_state state_{};
};

class OggStream {
 public:
  explicit OggStream(int serial) { ogg_stream_init(&state_, serial); }
  ~OggStream() { ogg_stream_clear(&state_); }
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  ogg_stream_state* get() { return &state_; }

 private:
  ogg_stream_state state_{};
};

}  // namespace

struct OggPacketReader::State {
  OggSync sync;
  std::optional<OggStream> stream;  // from the first page on: the first page's stream
  std::uint64_t packets = 0;
  bool hole = false;
};

OggPacketReader::OggPacketReader() : state_(std::make_unique<State>()) {}
OggPacketReader::~OggPacketReader() = default;

void OggPacketReader::Feed(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t length = std::min(bytes.size(), kPiece * 16);
    std::memcpy(state_->sync.Room(length), bytes.data(), length);
    state_->sync.Wrote(length);
    fed_ += length;
    bytes = bytes.subspan(length);
  }
}

std::optional<OggPacket> OggPacketReader::Next() {
  State& s = *state_;
  while (true) {
    if (s.stream) {
      ogg_packet packet;
      const int got = ogg_stream_packetout(s.stream->get(), &packet);
      if (got < 0) {
        s.hole = true;
        continue;
      }
      if (got == 1) {
        OggPacket out;
        out.bytes = {packet.packet, static_cast<std::size_t>(std::max(packet.bytes, 0L))};
        out.number = s.packets++;
        out.beginsStream = packet.b_o_s != 0;
        out.endsStream = packet.e_o_s != 0;
        out.granulePosition = packet.granulepos;
        out.afterHole = s.hole;
        s.hole = false;
        return out;
      }
    }
    ogg_page page;
    const int found = ogg_sync_pageout(s.sync.get(), &page);
    if (found == 0)
      return std::nullopt;
    // Bytes skipped to find the next page: if they held a page of the stream, its page number
    // shows the gap and the stream reports the hole.
    if (found < 0)
      continue;
    if (!s.stream)
      s.stream.emplace(ogg_page_serialno(&page));
    if (ogg_page_serialno(&page) == s.stream->get()->serialno)
      ogg_stream_pagein(s.stream->get(), &page);
  }
}

void OggPacketReader::SkipToNextPage() {
  State& s = *state_;
  if (!s.stream)
    return;
  const int serial = s.stream->get()->serialno;
  s.stream.reset();
  s.stream.emplace(serial);
  // Whatever page comes next is taken as the one that follows, not as one after a loss.
  s.stream->get()->pageno = -1;
}

std::optional<OggPacket> OggPacketReader::NextFrom(const Source& source, std::uint64_t mostFed) {
  while (true) {
    if (std::optional<OggPacket> packet = Next())
      return packet;
    if (fed_ >= mostFed)
      return std::nullopt;
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, mostFed - fed_));
    const std::size_t got =
        source(reinterpret_cast<std::uint8_t*>(state_->sync.Room(length)), length);
    if (got == 0)
      return std::nullopt;
    state_->sync.Wrote(got);
    fed_ += got;
  }
}

}  // namespace player
