// The comments of the Ogg Vorbis stream inside a RIFF-wrapped file (this program's --riff
// output); its INFO chunk holds only the texts of the track record, in the ANSI code page.
#pragma once

#include <optional>
#include <string>

#include "tags/comment_fields.h"

namespace player {

// Nothing when the file cannot be read or holds no whole comment header. Reads only as far as
// the comment header.
std::optional<CommentFields> ReadWrappedOggFields(const std::string& path);

}  // namespace player
