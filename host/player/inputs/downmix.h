// Fewer channels from more: stereo to mono, and the usual surround layouts to stereo.
#pragma once

#include <optional>
#include <vector>

namespace player {

struct DownmixMatrix {
  unsigned outputs = 0;
  unsigned inputs = 0;
  std::vector<float> gains;  // outputs rows of inputs gains each

  // `out` takes `outputs` samples for the `inputs` samples at `in`.
  void Apply(const float* in, float* out) const;
};

// Nothing for a layout it cannot fold (mono, or more than eight channels). Channels are in the
// WAV order (front left, front right, centre, LFE, back, side); each output's gains add up to
// one, so a full-scale input never clips.
std::optional<DownmixMatrix> DownmixFor(unsigned channels);

}  // namespace player
