// Builds without a tag reader: an input's texts are then those its decoder found.
#include "file_tags.h"

namespace player {

std::optional<CommentFields> ReadFileTags(const std::string&, EightBitDecoder&) {
  return std::nullopt;
}

}  // namespace player
