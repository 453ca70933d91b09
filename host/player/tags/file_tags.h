// Every tag an input file holds, whatever its format stores them in: Vorbis comments of FLAC and
// Ogg files, ID3v2 in MP3, WAV and AIFF, the INFO list of WAV, and embedded pictures.
#pragma once

#include <optional>
#include <string>

#include "system/text_charset.h"
#include "tags/comment_fields.h"

namespace player {

// Nothing when the file is of no format the tag reader knows. Texts stored in 8 bits without a
// character set go through `decoder`. Pictures come as METADATA_BLOCK_PICTURE fields, after the
// texts (an Ogg file's stay where its comments hold them).
std::optional<CommentFields> ReadFileTags(const std::string& path, EightBitDecoder& decoder);

}  // namespace player
