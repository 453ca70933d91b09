// Encoder state as plain values, for test code of either C++ ABI.
#pragma once

#include <stdint.h>

#include "vss/host_interfaces.h"
#include "vss/track_info.h"
#include "vss/types.h"
#include "vss/vorbis_enc_param.h"

// The seven values Class_VSSEncoder keeps for a derived Create.
struct SupportEncoderValues {
  uintptr_t hostData;
  VSSAudioSource* source;
  VSSStream* stream;
  VorbisEncParam* param;
  const VSSTrackInfo* trackInfo;
  VSSProgressProc progressProc;
  uintptr_t progressData;
};
