// Turns sample values (full scale ±1.0) into the interleaved little-endian PCM a source delivers,
// and makes the music-like test signals the round-trip tests encode.
#pragma once

#include <cstdint>
#include <vector>

#include "vss/wave_format.h"

namespace support {

enum class SampleFormat { U8, S16, S24, S32, F32 };

int BitsOf(SampleFormat format);
std::uint16_t TagOf(SampleFormat format);
VSSWaveFormat FormatOf(SampleFormat format, int channels, std::uint32_t rate);

// Quantises each interleaved value to the format (clamped for integers, rounded to nearest).
std::vector<std::uint8_t> PackSamples(SampleFormat format, const std::vector<double>& interleaved);

// frames × channels interleaved values: per channel a distinct tone (440 Hz × (1 + ch/2)),
// amplitude 0.5, with a slow amplitude wobble so the encoder sees more than a pure tone.
std::vector<double> MakeTones(int channels, int frames, std::uint32_t rate);

}  // namespace support
