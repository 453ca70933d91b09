// The texts of a host's track information record, read so that a malformed record can never
// send a reader past its end.
#pragma once

#include <cstdint>
#include <string_view>

#include "vss/track_info.h"

namespace rorovidu {

// The text that starts at byte 36 + `offset`, up to (not including) its NUL. A start at or past
// the record's Size, or no NUL before the end of the record, reads as empty. A non-empty view is
// always followed by its NUL inside the record, so its data can be handed on as a C string.
std::string_view TrackText(const VSSTrackInfo* info, std::uint32_t offset);

}  // namespace rorovidu
