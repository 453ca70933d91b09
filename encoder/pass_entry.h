// The encoding pass as the encoder class reaches it: C linkage and plain records, so the class
// (built in the host's C++ ABI) and the pass (built with the C++ library it uses) need not come
// from the same compiler.
#pragma once

#include "vss/host_interfaces.h"
#include "vss/track_info.h"
#include "vss/types.h"
#include "vss/vorbis_enc_param.h"

// What Create stored in the object, handed over once the object knows it may run.
struct RoroviduPassRequest {
  VSSAudioSource* source;
  VSSStream* stream;
  VorbisEncParam* param;  // null: the pass loads Encoder.cfg itself
  const VSSTrackInfo* trackInfo;
  VSSProgressProc progressProc;
  uintptr_t progressData;
  VssULong mode;  // the bit of value 2 wraps the stream in a RIFF WAVE file
};

// Encodes the whole input; answers the status ProcessData returns. Nothing is thrown out of it.
extern "C" VssULong RoroviduRunEncodingPass(const RoroviduPassRequest* request);
