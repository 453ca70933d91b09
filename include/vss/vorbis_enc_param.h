// The settings record the host keeps and hands back: eight little-endian 32-bit words.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vss/types.h"

struct VorbisEncParam {
  uint32_t FourCC;  // "ABFW"
  uint32_t Size;    // 32
  uint32_t Flags;
  int32_t Bitrate;  // kbps; -1 selects quality mode
  int32_t Quality;  // hundredths
  int32_t LpfCutoff;
  int32_t MinBitrate;
  int32_t MaxBitrate;
};

inline constexpr uint32_t FlagChannelCoupling = 1u << 0;
inline constexpr uint32_t FlagBitrateLimit = 1u << 1;
inline constexpr uint32_t FlagHardLimit = 1u << 2;

static_assert(sizeof(VorbisEncParam) == 32);
static_assert(offsetof(VorbisEncParam, FourCC) == 0);
static_assert(offsetof(VorbisEncParam, Size) == 4);
static_assert(offsetof(VorbisEncParam, Flags) == 8);
static_assert(offsetof(VorbisEncParam, Bitrate) == 12);
static_assert(offsetof(VorbisEncParam, Quality) == 16);
static_assert(offsetof(VorbisEncParam, LpfCutoff) == 20);
static_assert(offsetof(VorbisEncParam, MinBitrate) == 24);
static_assert(offsetof(VorbisEncParam, MaxBitrate) == 28);
