// WAVE files lay channels out in the order of their speaker mask (FL FR FC LFE BL BR ... SL SR);
// Vorbis fixes its own order for 3 to 8 channels (centre between the fronts, LFE last). A
// player decoding our stream assumes the Vorbis order, so the multi-channel readers place every
// WAVE channel where Vorbis expects that speaker. Counts without a Vorbis layout keep their order.
#pragma once

#include <array>
#include <cstdint>

namespace rorovidu {

namespace channel_order_detail {

// Row n-1: for each WAVE channel of an n-channel input, its index in the Vorbis stream.
inline constexpr std::array<std::array<std::uint8_t, 8>, 8> kVorbisPosition{{
    {0},
    {0, 1},
    {0, 2, 1},                 // FL FR FC          -> FL FC FR
    {0, 1, 2, 3},              // FL FR BL BR: the same in both
    {0, 2, 1, 3, 4},           // FL FR FC BL BR    -> FL FC FR BL BR
    {0, 2, 1, 5, 3, 4},        // + LFE             -> ... BL BR LFE
    {0, 2, 1, 6, 5, 3, 4},     // FL FR FC LFE BC SL SR -> FL FC FR SL SR BC LFE
    {0, 2, 1, 7, 5, 6, 3, 4},  // FL FR FC LFE BL BR SL SR -> FL FC FR SL SR BL BR LFE
}};

}  // namespace channel_order_detail

// The Vorbis channel that carries WAVE channel `waveChannel` of a `channels`-channel input.
constexpr int VorbisChannelPosition(int channels, int waveChannel) {
  if (channels < 1 || channels > 8)
    return waveChannel;
  return channel_order_detail::kVorbisPosition[channels - 1][waveChannel];
}

}  // namespace rorovidu
