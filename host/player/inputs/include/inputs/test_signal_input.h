// A generated input for trying the encoder without an audio file at hand: a few bars of a chord
// progression with bass, arpeggio, kick and hi-hat, as 44.1 kHz stereo 16-bit PCM. Every sample
// is a function of its position alone, so the signal is the same on every run and every read.
#pragma once

#include <memory>

#include "inputs/pcm_input.h"

namespace player {

// The name the signal goes by in messages and that its output is named after.
inline constexpr const char* kTestSignalName = "test-signal.wav";
inline constexpr double kTestSignalMaxSeconds = 3600;

// `seconds` from 0.001 to kTestSignalMaxSeconds.
std::unique_ptr<PcmInput> MakeTestSignalInput(double seconds);

}  // namespace player
