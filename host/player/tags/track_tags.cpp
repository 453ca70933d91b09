/*
 * Tests a track's texts for emptiness and lays command-line texts over them.
 */
#include "tags/track_tags.h"

#include <algorithm>

namespace player {

bool TrackTags::empty() const {
  return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); });
}

TrackTags ApplyOverrides(TrackTags tags, const TagOverrides& overrides) {
  for (std::size_t i = 0; i < kTagFieldCount; ++i) {
    // Tests presence, not content, so an empty override still replaces the text.
    if (overrides.texts[i])
      tags.texts[i] = *overrides.texts[i];
  }
  return tags;
}

}  // namespace player
