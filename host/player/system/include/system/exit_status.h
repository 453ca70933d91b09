// What the process answers its caller besides 0: something failed, or the command line was wrong.
#pragma once

namespace player {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace player
