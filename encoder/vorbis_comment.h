// Fills the Vorbis comment of an encoding pass from the host's track information.
#pragma once

#include <vorbis/codec.h>

#include "vss/track_info.h"

namespace rorovidu {

// Initialises `comment` (the caller clears it). A null record leaves it without user comments;
// otherwise "encoded by" comes first, then each non-empty text converted from the host's ANSI
// code page to UTF-8. A text that fails to convert is left out.
void BuildVorbisComment(vorbis_comment* comment, const VSSTrackInfo* info);

}  // namespace rorovidu
