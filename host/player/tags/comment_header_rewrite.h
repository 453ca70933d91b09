// The comment header of a finished Ogg Vorbis stream set to the fields of its track. The encoder
// writes the header with its vendor string, its stamp and the track record's texts; the stamp
// stays first, and the given fields, the record's texts among them, follow in their order.
// The header pages are paged anew; the audio pages keep their bytes apart from their sequence
// numbers and checksums. Pages are written one at a time, so a large field (a cover picture) is
// never held more than once.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "inspection/riff_ogg_file.h"
#include "tags/comment_fields.h"

namespace player {

// A stream this program did not write the way it writes them.
class RewriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where written bytes go, in order.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// The fields of the comment header: `fields`, then `more` (the pictures the run adds, which the
// track's fields do not copy).
struct CommentLists {
  const CommentFields& fields;
  const CommentFields& more;
};

struct HeaderPages {
  std::size_t oldPageCount = 0;  // pages of the old stream its three headers took
  std::uint32_t newPageCount = 0;
  std::uint64_t newBytes = 0;
};

// `headers` starts with the pages of a stream's three headers (the old pages; what follows them
// is not read). Writes the new header pages to `sink`. Throws RewriteError, also for a comment
// header the inspector could not read back.
HeaderPages WriteHeaderPages(std::span<const std::uint8_t> headers, const CommentLists& comments,
                             const ByteSink& sink);

// Sets the sizes in `head` (a RIFF WAVE file up to the body of its data chunk, as `riff` reads
// it, `format` its whole fmt chunk) for a new stream of `oggSize` bytes and `restSize` bytes of
// chunks after the data, and the average rate for its length. Throws RewriteError when the file
// would pass 4 GiB.
void SetRiffHeadSizes(std::vector<std::uint8_t>& head, const RiffOggFile& riff,
                      const RiffChunk& format, std::uint64_t oggSize, std::uint64_t restSize);

// A whole stream: `ogg` holds one logical Vorbis stream.
std::vector<std::uint8_t> AddStreamComments(std::span<const std::uint8_t> ogg,
                                            const CommentFields& fields);

// The same for a RIFF WAVE file that wraps the stream; the sizes in its header follow the new
// length of its data. Throws RewriteError or InputError.
void WriteRiffWithComments(std::span<const std::uint8_t> file, const CommentLists& comments,
                           const ByteSink& sink);
std::vector<std::uint8_t> AddRiffStreamComments(std::span<const std::uint8_t> file,
                                                const CommentFields& fields);

}  // namespace player
