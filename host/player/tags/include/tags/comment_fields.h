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

// The texts as fields under the names and in the order the encoder writes them in, the empty
// ones left out.
CommentFields FieldsOf(const TrackTags& tags);

// The input's fields with every name given on the command line replaced by the given values,
// which take the place of the first field they replace (or follow the input's where it has none
// of that name); a given empty value removes the input's fields of that name and adds nothing.
// The input's own empty fields stay.
CommentFields MergeGivenFields(CommentFields input, const CommentFields& given);

// A text larger than this never goes into the record: the encoder would hold several copies of
// it, and the comment header gets it from the rewrite anyway.
inline constexpr std::size_t kLargestRecordText = 64 * 1024;

// The first value of each of the seven names that the record keeps as it is. `carries`
// tells whether it does (its character set may lack some of the text's characters); a text with
// a NUL inside, which the record would end there, or a very large one stays out.
TrackTags RecordOf(const CommentFields& fields,
                   const std::function<bool(const std::string&)>& carries = {});

// The comments the encoder writes from a record after its own stamp: each non-empty text in the
// encoder's order, under its name in small letters.
CommentFields EncoderComments(const TrackTags& record);

}  // namespace player
