#include "tags/comment_fields.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace player {
namespace {

constexpr std::array<const char*, kTagFieldCount> kRecordFieldNames = {
    "TITLE", "ARTIST", "ALBUM", "DATE", "TRACKNUMBER", "GENRE", "COMMENT"};

}  // namespace

bool SameFieldName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

std::optional<TagField> RecordFieldNamed(std::string_view name) {
  for (std::size_t i = 0; i < kTagFieldCount; ++i) {
    if (SameFieldName(name, kRecordFieldNames[i]))
      return static_cast<TagField>(i);
  }
  return std::nullopt;
}

const char* RecordFieldName(TagField field) {
  return kRecordFieldNames[static_cast<std::size_t>(field)];
}

bool IsFieldName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(),
                                      [](char c) { return c >= 0x20 && c <= 0x7D && c != '='; });
}

CommentFields FieldsOf(const TrackTags& tags) {
  CommentFields fields;
  for (std::size_t i = 0; i < kTagFieldCount; ++i) {
    if (!tags.texts[i].empty())
      fields.push_back({kRecordFieldNames[i], tags.texts[i]});
  }
  return fields;
}

CommentFields MergeGivenFields(const CommentFields& input, const CommentFields& given) {
  auto isGiven = [&](const CommentField& field) {
    return std::any_of(given.begin(), given.end(),
                       [&](const CommentField& g) { return SameFieldName(g.name, field.name); });
  };
  CommentFields merged;
  for (const CommentField& field : input) {
    if (!isGiven(field) && !field.value.empty())
      merged.push_back(field);
  }
  for (const CommentField& field : given) {
    if (!field.value.empty())
      merged.push_back(field);
  }
  return merged;
}

RecordSplit SplitForRecord(const CommentFields& fields,
                           const std::function<bool(const std::string&)>& carries) {
  RecordSplit split;
  std::array<bool, kTagFieldCount> taken{};
  for (const CommentField& field : fields) {
    const auto recordField = RecordFieldNamed(field.name);
    const auto index = recordField ? static_cast<std::size_t>(*recordField) : 0;
    const bool carried =
        field.value.find('\0') == std::string::npos && (!carries || carries(field.value));
    if (recordField && !taken[index] && carried) {
      taken[index] = true;
      split.record.texts[index] = field.value;
    } else {
      split.extra.push_back(field);
    }
  }
  return split;
}

}  // namespace player
