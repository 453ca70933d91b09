// The fields of one encoding: the input's own, those given on the command line, the pictures
// added; and which of them the track record carries.
#pragma once

#include <string>
#include <vector>

#include "inputs/track_tags.h"
#include "tags/comment_fields.h"

namespace player {

struct InputTags {
  CommentFields fields;
  // Fields whose 8-bit texts no character set read whole; their bytes are kept as they are.
  std::vector<std::string> undecoded;
};

// Every field the input holds that describes the music: read from its file where it has one
// (`path` empty where not), else the texts its decoder found; those that describe the input's
// own encoding are left out. Texts stored without a character set that are not UTF-8 are read
// in `charset`, or in the locale's set when it is empty.
InputTags InputFields(const std::string& path, const TrackTags& decoded,
                      const std::string& charset);

struct TrackFieldPlan {
  TrackTags record;      // what the encoder gets, in UTF-8 still
  CommentFields fields;  // the comment header after the encoder's stamp, in this order,
  const CommentFields* pictures = nullptr;  // then these, held once for the whole run
  // The encoder's own comments (its stamp, then EncoderComments(record)) differ from those.
  bool rewrite = false;
};

// `given` replaces the input's fields of its names; `pictures` (which must outlive the plan) are
// added and replace the input's pictures of their types. The record takes the texts the ANSI
// code page holds.
TrackFieldPlan TrackFields(CommentFields input, const CommentFields& given,
                           const CommentFields& pictures);

}  // namespace player
