// The Windows WAVEFORMATEX layout, as a source fills it: 18 bytes, no padding.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
struct VSSWaveFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  // Bytes in one frame over all channels: 16-bit stereo PCM gives 4, and at 44100 frames a second
  // avgBytesPerSec is 176400.
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  // Counts extra format bytes that follow the structure; this record has no room for them itself.
  uint16_t cbSize;
};
#pragma pack(pop)

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// Without the packing, the 32-bit members' alignment would round the size up to 20.
static_assert(sizeof(VSSWaveFormat) == 18);
static_assert(offsetof(VSSWaveFormat, channels) == 2);
static_assert(offsetof(VSSWaveFormat, samplesPerSec) == 4);
static_assert(offsetof(VSSWaveFormat, avgBytesPerSec) == 8);
static_assert(offsetof(VSSWaveFormat, blockAlign) == 12);
static_assert(offsetof(VSSWaveFormat, bitsPerSample) == 14);
static_assert(offsetof(VSSWaveFormat, cbSize) == 16);
