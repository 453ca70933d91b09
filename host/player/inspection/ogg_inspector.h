// What an Ogg Vorbis stream holds and how healthy it is, read with libogg and libvorbis.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace player {

struct OggReport {
  // Empty when the first logical stream is Vorbis with all three headers; else what is wrong.
  std::string headerProblem;
  int vorbisVersion = 0;
  int channels = 0;
  long rate = 0;
  long bitrateUpper = 0;
  long bitrateNominal = 0;
  long bitrateLower = 0;
  std::string vendor;                 // UTF-8, as stored
  std::vector<std::string> comments;  // "KEY=value", UTF-8, as stored
  std::uint32_t serial = 0;

  std::uint64_t pages = 0;       // of the first logical stream
  std::uint64_t otherPages = 0;  // of any other stream
  std::uint64_t audioPackets = 0;
  std::int64_t lastGranule = -1;
  bool beginningMarked = false;
  bool endMarked = false;
  std::uint64_t streamBytes = 0;  // pages of the first logical stream, headers included

  // Damage: runs of bytes that held no valid page (a failed CRC among them) between pages, pages
  // missing from the sequence, and gaps libvorbis' framing saw in the packets.
  std::uint64_t damagedRuns = 0;
  std::uint64_t skippedBytes = 0;
  std::uint64_t leadingBytes = 0;   // before the first page
  std::uint64_t trailingBytes = 0;  // after the last page
  bool trailingZero = true;         // the trailing bytes are all zero
  std::uint64_t sequenceGaps = 0;
  std::uint64_t packetHoles = 0;

  double DurationSeconds() const;
  bool Damaged(std::uint64_t allowedPadding) const;
};

OggReport InspectOgg(std::span<const std::uint8_t> bytes);

// The bytes of whole pages from the start, for an Ogg stream followed by padding.
std::uint64_t LengthOfPages(std::span<const std::uint8_t> bytes);

}  // namespace player
