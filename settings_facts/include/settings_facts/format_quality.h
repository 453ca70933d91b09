// The quality readout: hundredths shown as a decimal number with two places.
#pragma once

namespace rorovidu {

// At least this many bytes hold any readout the dialog writes.
inline constexpr int kReadoutSize = 32;

// "%s%d.%d%d" of the sign and the magnitude's digits: 40 gives "0.40", -10 "-0.10".
void FormatQuality(char* text, int quality);

}  // namespace rorovidu
