// The ranges Encoder.cfg's reader keeps a record's values in, for records that come from
// elsewhere.
#pragma once

#include "settings_facts/settings_file.h"
#include "vss/vorbis_enc_param.h"

namespace rorovidu {

// A host hands back whatever record it kept, and values no Encoder.cfg can hold reach libvorbis
// raw: a hard minimum far above the nominal bitrate, for one, pads every packet to megabytes.
// Each value outside what the reader could have produced is brought to the nearest value inside;
// a record the reader made comes back unchanged, so it encodes exactly as it always has.
// Quality is left alone, as the reader leaves it.
VorbisEncParam ClampToReaderRanges(const VorbisEncParam& param);

}  // namespace rorovidu
