/*
 * Builds test audio: MakeTones computes interleaved samples as doubles, PackSamples turns them
 * into little-endian bytes, and FormatOf describes those bytes for the same SampleFormat. Full
 * scale is -1.0 to 1.0.
 */
#include "support/pcm_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace support {

int BitsOf(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8:
      return 8;
    case SampleFormat::S16:
      return 16;
    case SampleFormat::S24:
      return 24;
    case SampleFormat::S32:
      return 32;
    case SampleFormat::F32:
      return 32;
  }
  return 0;
}

std::uint16_t TagOf(SampleFormat format) {
  return format == SampleFormat::F32 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
}

VSSWaveFormat FormatOf(SampleFormat format, int channels, std::uint32_t rate) {
  VSSWaveFormat f{};
  f.formatTag = TagOf(format);
  f.channels = static_cast<std::uint16_t>(channels);
  f.samplesPerSec = rate;
  f.bitsPerSample = static_cast<std::uint16_t>(BitsOf(format));
  // Multiplied before dividing: 2 channels of 24 bits give 6.
  f.blockAlign = static_cast<std::uint16_t>(channels * BitsOf(format) / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

namespace {

// Full scale is 2^(bits-1), and the positive side ends one step earlier. For 16 bits, 0.5 gives
// 16384, -1.0 gives -32768, and 1.0 scales to 32768 and is clamped to 32767.
std::int64_t Quantise(double value, int bits) {
  double scale = std::ldexp(1.0, bits - 1);
  double scaled = std::nearbyint(value * scale);
  return static_cast<std::int64_t>(std::clamp(scaled, -scale, scale - 1));
}

// Emits the low bytes first; a negative sample arrives in two's complement, so -2 in 3 bytes
// becomes FE FF FF.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> PackSamples(SampleFormat format, const std::vector<double>& interleaved) {
  std::vector<std::uint8_t> out;
  out.reserve(interleaved.size() * 4);
  for (double v : interleaved) {
    switch (format) {
      case SampleFormat::U8:
        // 8-bit PCM is unsigned around 128: -1.0 gives 0, 0.0 gives 128 and 1.0 gives 255.
        out.push_back(static_cast<std::uint8_t>(Quantise(v, 8) + 128));
        break;
      case SampleFormat::S16:
        PutLittleEndian(out, static_cast<std::uint64_t>(Quantise(v, 16)), 2);
        break;
      case SampleFormat::S24:
        PutLittleEndian(out, static_cast<std::uint64_t>(Quantise(v, 24)), 3);
        break;
      case SampleFormat::S32:
        PutLittleEndian(out, static_cast<std::uint64_t>(Quantise(v, 32)), 4);
        break;
      case SampleFormat::F32: {
        // Floats skip Quantise, so values beyond full scale are kept, not clamped.
        float f = static_cast<float>(v);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        PutLittleEndian(out, bits, 4);
        break;
      }
    }
  }
  return out;
}

std::vector<double> MakeTones(int channels, int frames, std::uint32_t rate) {
  std::vector<double> out(static_cast<std::size_t>(channels) * frames);
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    // Swings between 0.5 and 1.0 three times a second, so the peak stays within 0.5.
    double wobble = 0.75 + 0.25 * std::sin(2 * std::numbers::pi * 3.0 * t);
    for (int ch = 0; ch < channels; ++ch) {
      // Each channel has its own pitch, 440, 660, 880 Hz and so on, which tells channels apart.
      double freq = 440.0 * (1.0 + ch / 2.0);
      out[static_cast<std::size_t>(i) * channels + ch] =
          0.5 * wobble * std::sin(2 * std::numbers::pi * freq * t);
    }
  }
  return out;
}

}  // namespace support
