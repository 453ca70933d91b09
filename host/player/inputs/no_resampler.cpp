// Builds without a sample-rate converter.
#include "formats/input_error.h"
#include "resampler.h"

namespace player {

std::unique_ptr<Resampler> MakeResampler(std::uint32_t, std::uint32_t, unsigned) {
  throw InputError("this build of the program cannot resample");
}

}  // namespace player
