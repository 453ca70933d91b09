// Four characters in memory order as one 32-bit value: "ABFW" is 0x57464241. Values are always
// compared whole, so a byte-reversed FourCC never matches.
#pragma once

#include "vss/types.h"

constexpr VssULong MakeFourCC(const char (&text)[5]) {
  return static_cast<VssULong>(static_cast<unsigned char>(text[0])) |
         static_cast<VssULong>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<VssULong>(static_cast<unsigned char>(text[2])) << 16 |
         static_cast<VssULong>(static_cast<unsigned char>(text[3])) << 24;
}

inline constexpr VssULong kFourCC_ABFW = MakeFourCC("ABFW");  // plain encoder class, settings tag
inline constexpr VssULong kFourCC_AOBF = MakeFourCC("AOBF");  // RIFF encoder class
inline constexpr VssULong kFourCC_VSSE = MakeFourCC("VSSE");  // create-record tag
inline constexpr VssULong kFourCC_VAFC = MakeFourCC("VAFC");  // PCM source; track information
inline constexpr VssULong kFourCC_VSTM = MakeFourCC("VSTM");  // output stream

static_assert(kFourCC_ABFW == 0x57464241u);
static_assert(kFourCC_AOBF == 0x46424F41u);
