#include "downmix.h"

#include <numeric>

namespace player {
namespace {

constexpr float kHalfPower = 0.70710678f;  // -3 dB, as centre and surround channels are folded in

// Left and right gains of each input channel, before the rows are scaled to add up to one. LFE
// is left out, as a stereo system has no speaker for it.
struct Fold {
  unsigned channels;
  std::vector<std::pair<float, float>> gains;
};

const Fold kFolds[] = {
    {3, {{1, 0}, {0, 1}, {kHalfPower, kHalfPower}}},
    {4, {{1, 0}, {0, 1}, {kHalfPower, 0}, {0, kHalfPower}}},
    {5, {{1, 0}, {0, 1}, {kHalfPower, kHalfPower}, {kHalfPower, 0}, {0, kHalfPower}}},
    {6, {{1, 0}, {0, 1}, {kHalfPower, kHalfPower}, {0, 0}, {kHalfPower, 0}, {0, kHalfPower}}},
    {7,
     {{1, 0},
      {0, 1},
      {kHalfPower, kHalfPower},
      {0, 0},
      {0.5f, 0.5f},
      {kHalfPower, 0},
      {0, kHalfPower}}},
    {8,
     {{1, 0},
      {0, 1},
      {kHalfPower, kHalfPower},
      {0, 0},
      {kHalfPower, 0},
      {0, kHalfPower},
      {kHalfPower, 0},
      {0, kHalfPower}}},
};

void Normalise(DownmixMatrix& matrix) {
  for (unsigned row = 0; row < matrix.outputs; ++row) {
    auto begin = matrix.gains.begin() + row * matrix.inputs;
    const float sum = std::accumulate(begin, begin + matrix.inputs, 0.0f);
    for (auto gain = begin; gain != begin + matrix.inputs; ++gain)
      *gain /= sum;
  }
}

}  // namespace

void DownmixMatrix::Apply(const float* in, float* out) const {
  for (unsigned row = 0; row < outputs; ++row) {
    const float* gain = gains.data() + row * inputs;
    float sum = 0;
    for (unsigned channel = 0; channel < inputs; ++channel)
      sum += gain[channel] * in[channel];
    out[row] = sum;
  }
}

std::optional<DownmixMatrix> DownmixFor(unsigned channels) {
  DownmixMatrix matrix;
  matrix.inputs = channels;
  if (channels == 2) {
    matrix.outputs = 1;
    matrix.gains = {0.5f, 0.5f};
    return matrix;
  }
  for (const Fold& fold : kFolds) {
    if (fold.channels != channels)
      continue;
    matrix.outputs = 2;
    for (const auto& gain : fold.gains)
      matrix.gains.push_back(gain.first);
    for (const auto& gain : fold.gains)
      matrix.gains.push_back(gain.second);
    Normalise(matrix);
    return matrix;
  }
  return std::nullopt;
}

}  // namespace player
