/*
 * Judges an existing output by its kind, then its content, then its write permission, and words
 * the refusal.
 */
#include "outputs/replacement_check.h"

#include "formats/content_kind.h"
#include "system/files.h"

namespace player {

std::optional<std::string> ReplacementRefusal(const std::string& output, bool force) {
  // The checks look at the link's target, while messages keep the name the caller gave.
  const std::string target = FollowLinks(output);
  if (force || KindOfPath(target) != PathKind::Regular)
    return std::nullopt;
  if (ContentKindOfFile(target) == ContentKind::Other) {
    return output + " already exists and is no Ogg Vorbis file; --force (-f) replaces it";
  }
  if (!IsWritableFile(target))
    return output + " already exists and is read-only; --force (-f) replaces it";
  return std::nullopt;
}

}  // namespace player
