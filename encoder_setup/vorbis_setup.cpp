#include "vorbis_setup.h"

#include <algorithm>
#include <limits>

#include <vorbis/vorbisenc.h>

namespace rorovidu {

float VorbisQuality(int hundredths) {
  return static_cast<float>(hundredths / 100.0);
}

long BitsPerSecond(std::int64_t kbps) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
  return static_cast<long>(std::clamp(kbps * 1000, kLowest, kHighest));
}

void DecoupleChannels(vorbis_info* info) {
  int uncoupled = 0;
  if (vorbis_encode_ctl(info, OV_ECTL_COUPLING_SET, &uncoupled) >= 0) {
    return;
  }
  // libvorbis has no uncoupled template for a managed (bitrate) set-up and refuses, keeping the
  // coupled template it already chose, so the set-up stays complete and valid. Failing here would
  // make every stereo bitrate-mode encoding with the box unticked fail, for a choice the library
  // cannot carry out. The refusal has already cleared the library's coupling flag, though, and
  // the flag is put back so that the set-up describes the coupled stream it will produce.
  int coupled = 1;
  vorbis_encode_ctl(info, OV_ECTL_COUPLING_SET, &coupled);
}

}  // namespace rorovidu
