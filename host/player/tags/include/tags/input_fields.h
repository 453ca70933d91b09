// The fields of one encoding: the input's own, those given on the command line, the pictures
// added; and which of them the track record carries.
#pragma once

#include <string>

#include "inputs/track_tags.h"
#include "tags/comment_fields.h"

namespace player {

// Every field the input holds: read from its file where it has one (`path` empty where not),
// else the texts its decoder found. WAV INFO texts that are not UTF-8 are read in `infoCharset`,
// or in the locale's set when it is empty.
CommentFields InputFields(const std::string& path, const TrackTags& decoded,
                          const std::string& infoCharset);

// `given` replaces the input's fields of its names, `pictures` are added; the record takes the
// texts the ANSI code page holds, the comment header of the finished stream the rest.
RecordSplit TrackFields(CommentFields input, const CommentFields& given,
                        const CommentFields& pictures);

}  // namespace player
