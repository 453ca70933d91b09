// A settings record in the form of the settings file's lines.
#pragma once

#include <string>

#include "vss/vorbis_enc_param.h"

namespace player {

// The eight "key=value" lines, in the order the settings file is written in.
std::string FormatSettingsLines(const VorbisEncParam& record);

}  // namespace player
