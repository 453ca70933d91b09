// The Windows WAVEFORMATEX layout, as a source fills it: 18 bytes, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct VSSWaveFormat {
  std::uint16_t formatTag;
  std::uint16_t channels;
  std::uint32_t samplesPerSec;
  std::uint32_t avgBytesPerSec;
  std::uint16_t blockAlign;
  std::uint16_t bitsPerSample;
  std::uint16_t cbSize;
};
#pragma pack(pop)

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

static_assert(sizeof(VSSWaveFormat) == 18);
static_assert(offsetof(VSSWaveFormat, channels) == 2);
static_assert(offsetof(VSSWaveFormat, samplesPerSec) == 4);
static_assert(offsetof(VSSWaveFormat, avgBytesPerSec) == 8);
static_assert(offsetof(VSSWaveFormat, blockAlign) == 12);
static_assert(offsetof(VSSWaveFormat, bitsPerSample) == 14);
static_assert(offsetof(VSSWaveFormat, cbSize) == 16);
