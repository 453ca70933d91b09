// Tags as Vorbis comments hold them: named fields in order, a name given any number of times.
// The seven texts a track record carries are fields too; they travel to the encoder in the
// record, and every other field is added to the finished stream's comment header.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/track_tags.h"

namespace player {

struct CommentField {
  std::string name;
  std::string value;  // UTF-8
  bool operator==(const CommentField&) const = default;
};
using CommentFields = std::vector<CommentField>;

// The field the encoder marks its streams with.
inline constexpr const char* kEncoderStampName = "encoded by";

// The record text a field name stands for, whatever its case ("Title", "TRACKNUMBER").
std::optional<TagField> RecordFieldNamed(std::string_view name);
const char* RecordFieldName(TagField field);

// Field names compare without regard to case.
bool SameFieldName(std::string_view a, std::string_view b);

// Names are printable ASCII without '=' and never empty, as a comment header needs them.
bool IsFieldName(std::string_view name);

// Fields in the order the record lists its texts, the empty ones left out.
CommentFields FieldsOf(const TrackTags& tags);

// The input's fields with every name given on the command line replaced by the given values; a
// given empty value removes the input's fields of that name and adds nothing.
CommentFields MergeGivenFields(const CommentFields& input, const CommentFields& given);

struct RecordSplit {
  TrackTags record;     // the first value of each of the seven names
  CommentFields extra;  // all the others, in their order
};
// `carries` tells whether the record keeps a text as it is (its character set may lack some of
// the text's characters); a text it would change stays a field of its own, and so does a text
// with a NUL inside, where the record would end it.
RecordSplit SplitForRecord(const CommentFields& fields,
                           const std::function<bool(const std::string&)>& carries = {});

}  // namespace player
