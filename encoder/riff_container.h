// The RIFF WAVE wrapping of an Ogg Vorbis stream: a fixed header in front, the Ogg pages as the
// "data" chunk, the track texts as a LIST/INFO chunk behind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vss/host_interfaces.h"
#include "vss/track_info.h"

namespace rorovidu {

// A little-endian field kept as bytes, so the record has no padding and the same bytes on
// every target whatever its byte order.
template <std::size_t N>
struct LittleEndianField {
  std::uint8_t bytes[N];

  void Store(std::uint64_t value) {
    for (std::size_t i = 0; i < N; ++i)
      bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  std::uint64_t Load() const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < N; ++i)
      value |= std::uint64_t{bytes[i]} << (8 * i);
    return value;
  }
};
using Le16 = LittleEndianField<2>;
using Le32 = LittleEndianField<4>;

struct RiffOggHeader {
  Le32 riffId;
  Le32 riffSize;
  Le32 waveId;
  Le32 formatId;
  Le32 formatSize;
  Le16 formatTag;
  Le16 channels;
  Le32 sampleRate;
  Le32 averageBytesPerSecond;
  Le16 blockAlign;
  Le16 bitsPerSample;
  Le16 extraSize;
  Le32 extraStamp1;
  Le32 extraStamp2;
  Le32 factId;
  Le32 factSize;
  Le32 frames;
  Le32 dataId;
  Le32 dataSize;
};

inline constexpr std::uint32_t kRiffOggHeaderSize = 66;

static_assert(sizeof(RiffOggHeader) == kRiffOggHeaderSize);
static_assert(offsetof(RiffOggHeader, formatTag) == 20);
static_assert(offsetof(RiffOggHeader, sampleRate) == 24);
static_assert(offsetof(RiffOggHeader, averageBytesPerSecond) == 28);
static_assert(offsetof(RiffOggHeader, blockAlign) == 32);
static_assert(offsetof(RiffOggHeader, extraSize) == 36);
static_assert(offsetof(RiffOggHeader, extraStamp1) == 38);
static_assert(offsetof(RiffOggHeader, factId) == 46);
static_assert(offsetof(RiffOggHeader, frames) == 54);
static_assert(offsetof(RiffOggHeader, dataId) == 58);
static_assert(offsetof(RiffOggHeader, dataSize) == 62);

// Reserves the header's bytes before the first Ogg page.
void WriteRiffPlaceholder(VSSStream* stream);

// Pads the Ogg data to an even length, appends the LIST/INFO chunk when the record has any
// non-empty text, and writes the real header over the reserved bytes. Runs only on a stream that
// holds the reserved bytes. `frames` counts the frames the pass read; the header keeps its low
// 32 bits, and with no frame read the average bytes per second is 0.
void FinishRiffContainer(VSSStream* stream, const VSSTrackInfo* info, int channels,
                         std::uint32_t rate, std::int64_t frames);

}  // namespace rorovidu
