// The packets of the first logical stream of Ogg bytes, read where libogg holds them. The
// readers of header packets (the check before decoding, the comments of each codec) need no
// more than that stream's first few packets, and a multiplexed file's other streams are passed
// over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace player {

struct OggPacket {
  std::span<const std::uint8_t> bytes;  // valid until the reader is next fed or asked
  std::uint64_t number = 0;             // counted from 0 within the stream
  bool beginsStream = false;
  bool endsStream = false;
  std::int64_t granulePosition = -1;  // -1 unless the packet ends a page that sets one
  // Pages of the stream were lost or damaged before this packet, so its number may be wrong.
  bool afterHole = false;
};

class OggPacketReader {
 public:
  // Fills `buffer` with up to `length` bytes and answers how many; 0 at the end.
  using Source = std::function<std::size_t(std::uint8_t* buffer, std::size_t length)>;

  OggPacketReader();
  ~OggPacketReader();
  OggPacketReader(const OggPacketReader&) = delete;
  OggPacketReader& operator=(const OggPacketReader&) = delete;

  void Feed(std::span<const std::uint8_t> bytes);
  // The next packet of the first stream among the bytes fed so far; nothing until one is whole.
  std::optional<OggPacket> Next();
  // The next packet, reading from `source` into libogg's own buffer as long as none is whole;
  // nothing when the source ends, or `mostFed` bytes in all have been fed, first. The limit
  // stops a damaged length from holding the rest of the file as one packet.
  std::optional<OggPacket> NextFrom(const Source& source, std::uint64_t mostFed);

  std::uint64_t fed() const { return fed_; }

  // Goes on from the next page: what is left of the page read last is dropped, with the memory
  // libogg kept for the packets read so far, which it otherwise keeps for as long as the reader
  // lives. A decoder starts so after the headers: a comment header holding a cover picture is as
  // large as the picture, and the decoder reads on for the whole file.
  void SkipToNextPage();

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::uint64_t fed_ = 0;
};

}  // namespace player
