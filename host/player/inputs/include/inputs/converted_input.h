// The program's own changes to an input before the encoder sees it: fewer channels, another
// sample rate. The result is 32-bit float PCM.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "inputs/pcm_input.h"

namespace player {

struct Conversion {
  std::optional<std::uint32_t> rate;  // resample to this rate
  bool downmix = false;               // stereo to mono, surround to stereo
};

// The input itself when the conversion changes nothing for it (its rate already, mono with
// --downmix). Throws InputError for a layout that cannot be folded or samples it cannot read.
std::unique_ptr<PcmInput> ConvertInput(std::unique_ptr<PcmInput> input,
                                       const Conversion& conversion);

}  // namespace player
