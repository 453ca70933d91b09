// Vorbis comments read from the file itself, as they are stored: in their order, names as
// written, empty values too. The tag library gives them back sorted under capital names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/files.h"
#include "tags/comment_fields.h"

namespace player {

// The comments of a FLAC file or of the first logical stream of an Ogg Vorbis file; nothing for
// any other file, or one whose comments cannot be read whole.
std::optional<CommentFields> ReadNativeComments(const std::string& path);

// The second packet of the first logical stream, read from where `file` stands; nothing when
// the stream ends, or `mostRead` bytes have passed, before it is whole.
std::optional<std::vector<std::uint8_t>> ReadSecondOggPacket(File& file, std::uint64_t mostRead);

}  // namespace player
