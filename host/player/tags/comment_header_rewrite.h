// The comment header of a finished Ogg Vorbis stream set to the fields of its track. The encoder
// writes the header with its vendor string, its stamp and the track record's texts; the stamp
// stays first, and the given fields, the record's texts among them, follow in their order.
// The header pages are paged anew; the audio pages keep their bytes apart from their sequence
// numbers and checksums.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "tags/comment_fields.h"

namespace player {

// A stream this program did not write the way it writes them.
class RewriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `ogg` holds one logical Vorbis stream. Throws RewriteError, also for a comment header the
// inspector could not read back.
std::vector<std::uint8_t> AddStreamComments(std::span<const std::uint8_t> ogg,
                                            const CommentFields& fields);

// The same for a RIFF WAVE file that wraps the stream; the sizes in its header follow the new
// length of its data. Throws RewriteError or InputError.
std::vector<std::uint8_t> AddRiffStreamComments(std::span<const std::uint8_t> file,
                                                const CommentFields& fields);

}  // namespace player
