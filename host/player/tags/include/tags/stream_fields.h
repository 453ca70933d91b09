// Fields added to a finished output, before it is moved into place.
#pragma once

#include <string>

#include "system/files.h"
#include "tags/comment_fields.h"

namespace player {

// Reads the stream the encoder wrote to `encoded` back, sets its comment header to `fields`, then
// `more`, after the encoder's stamp, and writes the result to `output`: over the same bytes when
// it is the same file (the result is never shorter), or into a stream written in place. Throws
// RewriteError or FileError.
void WriteWithAddedFields(File& encoded, File& output, const CommentFields& fields,
                          const CommentFields& more, bool riff);

}  // namespace player
