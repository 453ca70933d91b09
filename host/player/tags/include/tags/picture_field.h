// Pictures as Vorbis comments carry them: a METADATA_BLOCK_PICTURE field, the picture block of
// FLAC in base64.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tags/comment_fields.h"

namespace player {

inline constexpr const char* kPictureFieldName = "METADATA_BLOCK_PICTURE";

struct Picture {
  std::uint32_t type = 3;  // front cover
  std::string mimeType;
  std::string description;  // UTF-8
  std::uint32_t width = 0, height = 0, colorDepth = 0;
  std::uint32_t colors = 0;  // of an indexed picture; 0 for others, or where it is unknown
  std::span<const std::uint8_t> data;
};

CommentField PictureField(const Picture& picture);
// A picture block as FLAC stores it (the field's own form before base64).
CommentField PictureBlockField(std::span<const std::uint8_t> block);

// Fills in the kind, size, depth and colours from the image's own header; false for bytes that
// are no PNG, JPEG or GIF image.
bool DescribeImage(std::span<const std::uint8_t> bytes, Picture& picture);

// The picture type a METADATA_BLOCK_PICTURE value names; nothing when the value is no whole
// picture block in base64 (its lengths agree with its size, as readers check).
std::optional<std::uint32_t> PictureTypeOf(std::string_view value);

// The image file as the front cover; its kind and size are read from its own header. Throws
// FileError, or InputError for a file that is no PNG, JPEG or GIF image.
CommentField PictureFieldOf(const std::string& path);

}  // namespace player
