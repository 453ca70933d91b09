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
// file of Vorbis, Opus, Speex or FLAC (pictures in the comments stay where they are; FLAC's
// PICTURE blocks follow); nothing for any other file, or one whose comments cannot be read whole.
std::optional<CommentFields> ReadNativeComments(const std::string& path);

// The comment fields of the first logical stream of Ogg bytes read from where `file` stands;
// nothing when the stream ends, or `mostRead` bytes have passed, before they are whole, when a
// page of the stream is lost before them, or when the stream is of none of those codecs.
std::optional<CommentFields> ReadOggCommentFields(File& file, std::uint64_t mostRead);

}  // namespace player
