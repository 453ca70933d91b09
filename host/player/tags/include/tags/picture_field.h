// Pictures as Vorbis comments carry them: a METADATA_BLOCK_PICTURE field, the picture block of
// FLAC in base64.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tags/comment_fields.h"

namespace player {

inline constexpr const char* kPictureFieldName = "METADATA_BLOCK_PICTURE";

struct Picture {
  std::uint32_t type = 3;  // front cover
  std::string mimeType;
  std::string description;  // UTF-8
  std::uint32_t width = 0, height = 0, colorDepth = 0;
  std::span<const std::uint8_t> data;
};

CommentField PictureField(const Picture& picture);

// The image file as the front cover; its kind and size are read from its own header. Throws
// FileError, or InputError for a file that is no PNG, JPEG or GIF image.
CommentField PictureFieldOf(const std::string& path);

}  // namespace player
