/*
 * Serves a byte vector through the audio source interface and records what was asked of it. Read
 * advances position_, Rewind sets it back to 0, and the end of the data shows as 0 bytes delivered
 * with status 0.
 */
#include "support/memory_source.h"

#include <algorithm>
#include <cstring>

namespace support {

MemorySource::MemorySource(VSSWaveFormat format, std::vector<std::uint8_t> pcm)
    : MemorySource(format, std::move(pcm), kFourCC_VAFC) {}

MemorySource::MemorySource(VSSWaveFormat format, std::vector<std::uint8_t> pcm, VssULong fourCC)
    : format_(format), pcm_(std::move(pcm)), identity_(this, sizeof(MemorySource), fourCC) {}

VssULong MemorySource::Rewind() {
  position_ = 0;
  return 0;
}

VssULong MemorySource::GetLength(std::int64_t* bytes) {
  *bytes = static_cast<std::int64_t>(pcm_.size());
  return 0;
}

VssULong MemorySource::GetFormat(VSSWaveFormat* format) {
  ++getFormatCalls_;
  // On a failing status the caller's struct is left untouched.
  if (formatResult_ == 0)
    *format = format_;
  return formatResult_;
}

VssULong MemorySource::Read(void* buffer, VssULong wanted, VssULong* delivered) {
  readRequests_.push_back(wanted);
  // position_ never passes the end, so the subtraction cannot wrap: with 10 bytes, position 8 and
  // 4 wanted, 2 are delivered.
  std::size_t count = std::min<std::size_t>(wanted, pcm_.size() - position_);
  if (maxPerRead_ != 0)
    count = std::min<std::size_t>(count, maxPerRead_);
  if (count != 0)
    std::memcpy(buffer, pcm_.data() + position_, count);
  position_ += count;
  *delivered = static_cast<VssULong>(count);
  return 0;
}

VSSWaveFormat MakeFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                         std::uint16_t bits) {
  VSSWaveFormat format{};
  format.formatTag = tag;
  format.channels = channels;
  format.samplesPerSec = rate;
  // 2 channels of 16 bits give 4 bytes per frame.
  format.blockAlign = static_cast<std::uint16_t>(channels * (bits / 8));
  format.avgBytesPerSec = rate * format.blockAlign;
  format.bitsPerSample = bits;
  return format;
}

}  // namespace support
