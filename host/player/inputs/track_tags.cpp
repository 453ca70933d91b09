/*
 * Tells whether any tag holds text; one set to an empty string counts as unset.
 */
#include "inputs/track_tags.h"

#include <algorithm>

namespace player {

bool TrackTags::empty() const {
  return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); });
}

}  // namespace player
