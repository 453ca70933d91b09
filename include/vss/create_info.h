// The record handed to an encoder's Create.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vss/host_interfaces.h"
#include "vss/track_info.h"
#include "vss/types.h"
#include "vss/vorbis_enc_param.h"

struct VSSEncoderCreateInfo {
  VssULong tag;   // "VSSE", "ABFW" or "AOBF"
  VssULong size;  // sizeof(VSSEncoderCreateInfo): 36 on a 32-bit target
  uintptr_t hostData;
  VSSAudioSource* source;
  VSSStream* stream;
  VorbisEncParam* param;
  const VSSTrackInfo* trackInfo;
  VSSProgressProc progressProc;
  uintptr_t progressData;
};

static_assert(offsetof(VSSEncoderCreateInfo, size) == 4);
static_assert(offsetof(VSSEncoderCreateInfo, hostData) == 8);
static_assert(offsetof(VSSEncoderCreateInfo, progressData) == 8 + 6 * sizeof(void*));
static_assert(sizeof(VSSEncoderCreateInfo) == 8 + 7 * sizeof(void*));
static_assert(sizeof(void*) != 4 || sizeof(VSSEncoderCreateInfo) == 36);
