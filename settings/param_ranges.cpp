#include "settings/param_ranges.h"

#include <algorithm>

#include "settings_facts/bitrate_table.h"

namespace rorovidu {

VorbisEncParam ClampToReaderRanges(const VorbisEncParam& param) {
  VorbisEncParam clamped = param;
  clamped.LpfCutoff = std::min(param.LpfCutoff, kMaxLpfCutoff);
  clamped.MinBitrate = std::max(param.MinBitrate, 0);
  if (param.Bitrate < 0) {
    // Quality mode never carries limits.
    clamped.Flags &= ~(FlagBitrateLimit | FlagHardLimit);
    return clamped;
  }
  constexpr int kLowest = BitrateTable[1];
  constexpr int kHighest = BitrateTable.back();
  if (param.Bitrate > 0)
    clamped.Bitrate = std::clamp(param.Bitrate, kLowest, kHighest);
  // A bitrate of 0 encodes as the fallback entry, so its limits are kept around that.
  const int nominal = clamped.Bitrate > 0 ? clamped.Bitrate : BitrateTable[kBitrateFallbackIndex];
  clamped.MinBitrate = std::min(clamped.MinBitrate, nominal);
  clamped.MaxBitrate = std::max(param.MaxBitrate, nominal);
  return clamped;
}

}  // namespace rorovidu
