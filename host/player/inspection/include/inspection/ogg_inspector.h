// What an Ogg Vorbis stream holds and how healthy it is, read with libogg and libvorbis.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace player {

// The largest comment header the program writes, and so reads back whole: room for a cover
// picture of several hundred MiB in base64.
inline constexpr std::uint64_t kLargestCommentHeader = std::uint64_t{1} << 30;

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

// Reads a stream handed in pieces of any size, keeping no more than a page and one unfinished
// packet, so a file of any length is inspected in bounded memory. The pieces' boundaries make no
// difference to the report.
class OggInspector {
 public:
  OggInspector();
  ~OggInspector();
  OggInspector(const OggInspector&) = delete;
  OggInspector& operator=(const OggInspector&) = delete;

  void Feed(std::span<const std::uint8_t> piece);
  // The input has ended: what is left that is no whole page counts as bytes after the last one.
  OggReport Finish();

  bool FoundPage() const;
  // Bytes passed over before the first page, so far.
  std::uint64_t LeadingBytes() const;
  // Where the last whole page seen so far ends, of any stream; after Finish, of the whole input.
  std::uint64_t EndOfPages() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

OggReport InspectOgg(std::span<const std::uint8_t> bytes);

// The bytes of whole pages from the start, for an Ogg stream followed by padding.
std::uint64_t LengthOfPages(std::span<const std::uint8_t> bytes);

}  // namespace player
