// Every tag an input file holds, whatever its format stores them in: Vorbis comments of FLAC and
// Ogg files, ID3v2 in MP3, WAV and AIFF, the INFO list of WAV, and embedded pictures.
#pragma once

#include <optional>
#include <string>

#include "tags/comment_fields.h"

namespace player {

// Nothing when the file is of no format the tag reader knows. WAV INFO texts that are not UTF-8
// are read in `infoCharset`, or in the locale's set when it is empty. Pictures come as
// METADATA_BLOCK_PICTURE fields, after the texts.
std::optional<CommentFields> ReadFileTags(const std::string& path, const std::string& infoCharset);

}  // namespace player
