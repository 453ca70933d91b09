// The Vorbis comment header packet: a vendor string and "NAME=value" texts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tags/comment_fields.h"

namespace player {

struct CommentPacket {
  std::string vendor;
  std::vector<std::string> comments;  // as stored, UTF-8
};

// Nothing for bytes that are no whole comment header.
std::optional<CommentPacket> ParseCommentPacket(std::span<const std::uint8_t> packet);
std::vector<std::uint8_t> BuildCommentPacket(const CommentPacket& packet);

// The fields of a whole comment header, read straight from its bytes; nothing for bytes that are
// no whole comment header. A text without '=' or with no usable name before it is left out.
std::optional<CommentFields> FieldsOfCommentPacket(std::span<const std::uint8_t> packet);

// The fields of a comment list as Vorbis, Opus, Speex and FLAC store it (a vendor text, a
// count, then the texts, each behind its length), without the codec's magic before it; nothing
// when a length passes the end. `rest`, when given, is set to the bytes after the list.
std::optional<CommentFields> FieldsOfCommentList(std::span<const std::uint8_t> list,
                                                 std::span<const std::uint8_t>* rest = nullptr);

// The texts as fields; a text without '=' or with no usable name before it is left out.
CommentFields FieldsOfComments(const std::vector<std::string>& comments);

}  // namespace player
