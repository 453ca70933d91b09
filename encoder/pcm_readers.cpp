#include "pcm_readers.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "channel_order.h"
#include "vss/wave_format.h"

namespace rorovidu {

namespace {

constexpr std::size_t kFramesPerRead = 1024;
// The stereo request of 32-bit samples, the largest a fixed layout makes.
constexpr std::size_t kFixedAreaLimit = 8192;

// Every format assembles its little-endian bytes itself, so no reader depends on the byte order
// of the machine it runs on.
std::uint32_t Load32(const std::uint8_t* in) {
  return in[0] | in[1] << 8 | in[2] << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

struct U8Sample {
  static constexpr std::size_t kBytes = 1;
  static void Store(const std::uint8_t* in, float* out) {
    *out = static_cast<float>(in[0] - 128) * 0x1p-7f;
  }
};

struct S16Sample {
  static constexpr std::size_t kBytes = 2;
  static void Store(const std::uint8_t* in, float* out) {
    const auto value = static_cast<std::int16_t>(in[0] | in[1] << 8);
    *out = static_cast<float>(value) * 0x1p-15f;
  }
};

struct S24Sample {
  static constexpr std::size_t kBytes = 3;
  static void Store(const std::uint8_t* in, float* out) {
    const std::uint32_t raw = in[0] | in[1] << 8 | static_cast<std::uint32_t>(in[2]) << 16;
    // Shifting bit 23 up to the sign bit and back spreads it over the top byte.
    const std::int32_t value = static_cast<std::int32_t>(raw << 8) >> 8;
    *out = static_cast<float>(value) * 0x1p-23f;
  }
};

struct S32Sample {
  static constexpr std::size_t kBytes = 4;
  static void Store(const std::uint8_t* in, float* out) {
    const std::uint32_t raw = Load32(in);
    // 2^31 + 256 rather than 2^31, with the quotient in double, keeps full scale just inside
    // ±1.0 and gives the values the encoder was tuned with.
    *out = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(raw)) / 2147483904.0);
  }
};

struct F32Sample {
  static constexpr std::size_t kBytes = 4;
  // Moved as an integer: a trip through the floating-point unit (x87 on 32-bit Windows) would
  // quieten a signalling NaN.
  static void Store(const std::uint8_t* in, float* out) {
    const std::uint32_t raw = Load32(in);
    std::memcpy(out, &raw, sizeof raw);
  }
};

// One Read for the whole block. The count starts at 0 so a source that stores nothing ends the
// input; a count beyond the request is held to it, since the channel buffers end at 1024 frames.
int ReadFrames(VSSAudioSource* source, void* destination, VssULong request,
               std::size_t frameBytes) {
  VssULong delivered = 0;
  source->Read(destination, request, &delivered);
  return static_cast<int>(std::min(delivered, request) / frameBytes);
}

template <class Sample>
void Deinterleave(const std::uint8_t* in, std::size_t frameBytes, float* out, int frames) {
  for (int i = 0; i < frames; ++i, in += frameBytes)
    Sample::Store(in, out + i);
}

template <class Sample, int kChannels>
int ReadFixed(VSSAudioSource* source, float** buffers) {
  constexpr std::size_t kFrameBytes = kChannels * Sample::kBytes;
  constexpr std::size_t kRequest = kFramesPerRead * kFrameBytes;
  static_assert(kRequest <= kFixedAreaLimit);
  std::uint8_t area[kRequest];
  const int frames = ReadFrames(source, area, kRequest, kFrameBytes);
  for (int ch = 0; ch < kChannels; ++ch) {
    Deinterleave<Sample>(area + ch * Sample::kBytes, kFrameBytes, buffers[ch], frames);
  }
  return frames;
}

template <class Sample>
int ReadMulti(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work) {
  // The pass refuses a channel count of 0; without a frame size there is nothing to read.
  if (channels < 1)
    return 0;
  const std::size_t frameBytes = static_cast<std::size_t>(channels) * Sample::kBytes;
  const std::size_t request = kFramesPerRead * frameBytes;
  assert(work.size() >= request);
  std::uint8_t* area = work.data();
  const int frames = ReadFrames(source, area, static_cast<VssULong>(request), frameBytes);
  for (int ch = 0; ch < channels; ++ch) {
    Deinterleave<Sample>(area + ch * Sample::kBytes, frameBytes,
                         buffers[VorbisChannelPosition(channels, ch)], frames);
  }
  return frames;
}

}  // namespace

int ReadU8Mono(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  return ReadFixed<U8Sample, 1>(source, buffers);
}
int ReadU8Stereo(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  return ReadFixed<U8Sample, 2>(source, buffers);
}
int ReadU8Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work) {
  return ReadMulti<U8Sample>(source, buffers, channels, work);
}

int ReadS16Mono(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  return ReadFixed<S16Sample, 1>(source, buffers);
}
int ReadS16Stereo(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  return ReadFixed<S16Sample, 2>(source, buffers);
}
int ReadS16Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work) {
  return ReadMulti<S16Sample>(source, buffers, channels, work);
}

int ReadS24Mono(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  return ReadFixed<S24Sample, 1>(source, buffers);
}
int ReadS24Stereo(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  return ReadFixed<S24Sample, 2>(source, buffers);
}
int ReadS24Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work) {
  return ReadMulti<S24Sample>(source, buffers, channels, work);
}

// Channel 0's buffer holds 1024 floats, exactly the 4096 bytes of the request, and each integer
// is read before its own float overwrites it.
int ReadS32Mono(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  float* out = buffers[0];
  auto* in = reinterpret_cast<const std::uint8_t*>(out);
  const int frames = ReadFrames(source, out, kFramesPerRead * S32Sample::kBytes, S32Sample::kBytes);
  for (int i = 0; i < frames; ++i)
    S32Sample::Store(in + i * S32Sample::kBytes, out + i);
  return frames;
}
int ReadS32Stereo(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  return ReadFixed<S32Sample, 2>(source, buffers);
}
int ReadS32Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work) {
  return ReadMulti<S32Sample>(source, buffers, channels, work);
}

int ReadF32Mono(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  float* out = buffers[0];
  const int frames = ReadFrames(source, out, kFramesPerRead * F32Sample::kBytes, F32Sample::kBytes);
  if constexpr (std::endian::native != std::endian::little) {
    auto* bytes = reinterpret_cast<const std::uint8_t*>(out);
    for (int i = 0; i < frames; ++i)
      F32Sample::Store(bytes + i * F32Sample::kBytes, out + i);
  }
  return frames;
}
int ReadF32Stereo(VSSAudioSource* source, float** buffers, int, PcmWorkArea&) {
  return ReadFixed<F32Sample, 2>(source, buffers);
}
int ReadF32Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work) {
  return ReadMulti<F32Sample>(source, buffers, channels, work);
}

const std::array<PcmReader, 18> PcmReaderTable{
    nullptr,      nullptr,     nullptr,        //
    ReadU8Multi,  ReadU8Mono,  ReadU8Stereo,   //
    ReadS16Multi, ReadS16Mono, ReadS16Stereo,  //
    ReadS24Multi, ReadS24Mono, ReadS24Stereo,  //
    ReadS32Multi, ReadS32Mono, ReadS32Stereo,  //
    ReadF32Multi, ReadF32Mono, ReadF32Stereo,  //
};

int PcmReaderIndex(unsigned formatTag, unsigned bitsPerSample, unsigned channels) {
  const unsigned row = bitsPerSample / 8 + (formatTag == kWaveFormatIeeeFloat ? 1 : 0);
  const unsigned column = channels <= 2 ? channels : 0;
  return static_cast<int>(3 * row + column);
}

}  // namespace rorovidu
