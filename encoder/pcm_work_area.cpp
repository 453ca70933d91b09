#include "pcm_work_area.h"

#include <algorithm>

namespace rorovidu {

namespace {

constexpr std::size_t kFramesPerRead = 1024;
constexpr std::size_t kWidestSample = 4;

}  // namespace

// Left uninitialised: every read overwrites what it later looks at.
PcmWorkArea::PcmWorkArea(int channels)
    : size_(static_cast<std::size_t>(std::max(channels, 0)) * kFramesPerRead * kWidestSample),
      bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(size_)) {}

}  // namespace rorovidu
