// Vorbis comments read from the file itself, as they are stored: in their order, names as
// written, empty values too. The tag library gives them back sorted under capital names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "system/files.h"
#include "tags/comment_fields.h"

namespace player {

// The comments of a FLAC file, then its pictures, or those of the first logical stream of an Ogg
// Vorbis file (its pictures among them); nothing for any other file, or one whose comments
// cannot be read whole.
std::optional<CommentFields> ReadNativeComments(const std::string& path);

// The fields of the comment header that is the second packet of the first logical stream, read
// from where `file` stands; nothing when the stream ends, or `mostRead` bytes have passed,
// before it is whole, or when it is no comment header.
std::optional<CommentFields> ReadOggCommentFields(File& file, std::uint64_t mostRead);

}  // namespace player
