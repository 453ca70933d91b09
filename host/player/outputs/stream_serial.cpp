/*
 * Gives each page of a finished Ogg stream a new serial number in place, and copies whole files. A
 * page is read in full because its checksum covers header and body, but only the header is written
 * back. No size changes, so every page stays where it was. An exception partway leaves the earlier
 * pages already renumbered.
 */
#include "outputs/stream_serial.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "formats/input_error.h"
#include "formats/riff_chunks.h"

namespace player {
namespace {

constexpr std::size_t kPageHeadSize = 27;
constexpr std::size_t kSerialOffset = 14;
constexpr std::size_t kChecksumOffset = 22;

void ReadExactly(File& file, void* buffer, std::size_t length) {
  if (file.Read(buffer, length) != length)
    throw InputError("the stream in " + file.name() + " ends inside an Ogg page");
}

// Ogg fields are little-endian: 0x01020304 is stored as 04 03 02 01 on every host.
void Store32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct Extent {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// The data chunk of the wrapper the encoder writes: its chunks walked from the RIFF head on.
Extent DataChunkOf(File& file, std::uint64_t size) {
  // The first chunk follows the 12 bytes of "RIFF", the size and "WAVE".
  std::uint64_t at = 12;
  while (at + 8 <= size) {
    std::uint8_t head[8];
    file.Seek(static_cast<std::int64_t>(at), SeekOrigin::Begin);
    ReadExactly(file, head, sizeof head);
    const std::uint32_t length = LittleEndian32(head + 4);
    // A declared length that runs past the end of the file is cut to the file's size.
    if (std::memcmp(head, "data", 4) == 0)
      return {at + 8, std::min<std::uint64_t>(at + 8 + length, size)};
    // Chunks are padded to even lengths: one of 5 bytes at 12 puts the next at 26.
    at += 8 + length + (length & 1);
  }
  throw InputError(file.name() + " holds no data chunk");
}

}  // namespace

void SetStreamSerial(File& file, bool riff, std::uint32_t serial) {
  // An unknown size counts as 0, which leaves no page to visit, or no data chunk to find when riff
  // is set.
  const std::uint64_t size = file.Size().value_or(0);
  const Extent extent = riff ? DataChunkOf(file, size) : Extent{0, size};
  // The fixed head plus the longest possible segment table, 282 bytes.
  std::array<std::uint8_t, kPageHeadSize + 255> header{};
  std::vector<std::uint8_t> body;
  // The wrapper's data chunk counts the pad byte that evens it out; no page is that short.
  for (std::uint64_t at = extent.begin; extent.end - at >= kPageHeadSize;) {
    file.Seek(static_cast<std::int64_t>(at), SeekOrigin::Begin);
    ReadExactly(file, header.data(), kPageHeadSize);
    if (std::memcmp(header.data(), "OggS", 4) != 0)
      throw InputError("the stream in " + file.name() + " is no run of whole Ogg pages");
    const std::size_t segments = header[kPageHeadSize - 1];
    ReadExactly(file, header.data() + kPageHeadSize, segments);
    std::size_t bodySize = 0;
    // The body length is the sum of the table: entries 255, 255 and 10 make 520 bytes.
    for (std::size_t i = 0; i < segments; ++i)
      bodySize += header[kPageHeadSize + i];
    body.resize(bodySize);
    ReadExactly(file, body.data(), bodySize);
    Store32(header.data() + kSerialOffset, serial);
    // The checksum is defined over a page whose checksum field is zero.
    Store32(header.data() + kChecksumOffset, 0);
    ogg_page page{header.data(), static_cast<long>(kPageHeadSize + segments), body.data(),
                  static_cast<long>(bodySize)};
    ogg_page_checksum_set(&page);
    // The reads left the file behind this page, so go back to its head before writing.
    file.Seek(static_cast<std::int64_t>(at), SeekOrigin::Begin);
    // The body is as it was; only the head carries the number and the checksum.
    file.WriteAll(header.data(), kPageHeadSize + segments);
    at += kPageHeadSize + segments + bodySize;
  }
}

void CopyWholeFile(File& from, File& to) {
  from.Seek(0, SeekOrigin::Begin);
  std::vector<std::uint8_t> buffer(1 << 16);
  // Short reads are fine; only a read of zero bytes ends the copy.
  while (std::size_t got = from.Read(buffer.data(), buffer.size()))
    to.WriteAll(buffer.data(), got);
}

}  // namespace player
