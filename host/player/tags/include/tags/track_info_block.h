// The track information record handed to an encoder: a head of offsets, then the texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "inputs/track_tags.h"
#include "vss/track_info.h"

namespace player {

class TrackInfoBlock {
 public:
  // `texts` are in the host's ANSI code page already; a text ends at its first NUL.
  explicit TrackInfoBlock(const TrackTags& texts);

  const VSSTrackInfo* get() const { return reinterpret_cast<const VSSTrackInfo*>(words_.data()); }
  std::size_t size() const { return size_; }

 private:
  std::vector<std::uint32_t> words_;  // keeps the head 4-byte aligned
  std::size_t size_ = 0;
};

}  // namespace player
