// The nominal bitrates a user can choose, in the order of the dialog's mode list; entry 0 is
// quality mode.
#pragma once

#include <array>

namespace rorovidu {

inline constexpr std::array<int, 14> BitrateTable{-1,  48,  64,  80,  96,  112, 128,
                                                  160, 192, 224, 256, 288, 320, 352};
// Stands in for any bitrate or index that is not in the table.
inline constexpr int kBitrateFallbackIndex = 6;

static_assert(BitrateTable[kBitrateFallbackIndex] == 128);

}  // namespace rorovidu
