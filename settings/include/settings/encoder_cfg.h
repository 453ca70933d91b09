// The settings record made from Encoder.cfg, and stored back into it.
#pragma once

#include "vss/vorbis_enc_param.h"

namespace rorovidu {

// A new record from the host core heap, owned by the caller (CoreFree); null only when the heap
// refuses. Whatever the file holds, the record keeps the record invariants. `bitrateIndex`, when
// given, receives the position of the record's bitrate in BitrateTable.
VorbisEncParam* ReadEncoderCfg(int* bitrateIndex = nullptr);

// Failures of the file system go unreported: the dialog has nothing useful to do with them.
void WriteEncoderCfg(const VorbisEncParam& param);

}  // namespace rorovidu
