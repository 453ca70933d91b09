// Sample-rate conversion of interleaved float frames, fed in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace player {

class Resampler {
 public:
  virtual ~Resampler() = default;
  // Appends to `out` the frames `in` gives; `frames` 0 marks the end and drains what is held.
  virtual void Process(const float* in, std::size_t frames, std::vector<float>& out) = 0;
  // Forgets everything held, to start again from the first frame.
  virtual void Reset() = 0;
};

// At the converter's high quality. Throws InputError when it cannot be set up.
std::unique_ptr<Resampler> MakeResampler(std::uint32_t fromRate, std::uint32_t toRate,
                                         unsigned channels);

}  // namespace player
