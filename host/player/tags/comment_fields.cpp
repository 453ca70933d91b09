/*
 * Relates free-form comments, a list of names and values that may repeat, to the fixed record that
 * holds one text for each tag field. Names are compared without regard to case throughout. Merging
 * lets given fields replace those of the input, and the record is then filled from a list by
 * taking the first usable value for each field.
 */
#include "tags/comment_fields.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace player {
namespace {

// In small letters, as the encoder writes them.
constexpr std::array<const char*, kTagFieldCount> kRecordFieldNames = {
    "title", "artist", "album", "date", "tracknumber", "genre", "comment"};

// The order the encoder writes the record's texts in.
constexpr std::array<TagField, kTagFieldCount> kEncoderOrder = {
    TagField::Title,       TagField::Artist, TagField::Date,   TagField::Album,
    TagField::TrackNumber, TagField::Genre,  TagField::Comment};

}  // namespace

bool SameFieldName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

// The index found is cast to the enum, so the name table must stay in the order of TagField's
// values.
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
  // The equals sign is barred because it parts name from value in a comment. Bytes from 0x80 up
  // fail the range test whether char is signed or not.
  return !name.empty() && std::all_of(name.begin(), name.end(),
                                      [](char c) { return c >= 0x20 && c <= 0x7D && c != '='; });
}

CommentFields FieldsOf(const TrackTags& tags) {
  CommentFields fields;
  for (TagField field : kEncoderOrder) {
    if (!tags[field].empty())
      fields.push_back({RecordFieldName(field), tags[field]});
  }
  return fields;
}

// Given values take the place of the first input field of that name, and later ones of the name
// are dropped. Input A=1, B=2, A=3 with given A=x, A=y yields A=x, A=y, B=2. A name given only
// with an empty value removes the field.
CommentFields MergeGivenFields(CommentFields input, const CommentFields& given) {
  auto givenOf = [&](const std::string& name) {
    CommentFields values;
    for (const CommentField& g : given) {
      if (SameFieldName(g.name, name) && !g.value.empty())
        values.push_back(g);
    }
    return values;
  };
  auto isGiven = [&](const std::string& name) {
    return std::any_of(given.begin(), given.end(),
                       [&](const CommentField& g) { return SameFieldName(g.name, name); });
  };
  std::vector<std::string> placed;
  auto isPlaced = [&](const std::string& name) {
    return std::any_of(placed.begin(), placed.end(),
                       [&](const std::string& p) { return SameFieldName(p, name); });
  };
  CommentFields merged;
  for (CommentField& field : input) {
    if (!isGiven(field.name)) {
      merged.push_back(std::move(field));
    } else if (!isPlaced(field.name)) {
      // Marked even when no value follows, so further input fields of a removed name are dropped
      // too.
      placed.push_back(field.name);
      for (CommentField& value : givenOf(field.name))
        merged.push_back(std::move(value));
    }
  }
  // Names the input lacked go to the end in the order given, repeats included.
  for (const CommentField& field : given) {
    if (!field.value.empty() && !isPlaced(field.name))
      merged.push_back(field);
  }
  return merged;
}

TrackTags RecordOf(const CommentFields& fields,
                   const std::function<bool(const std::string&)>& carries) {
  TrackTags record;
  std::array<bool, kTagFieldCount> taken{};
  for (const CommentField& field : fields) {
    const auto recordField = RecordFieldNamed(field.name);
    // The slot is taken only by a value that fits, so when the first artist is too long, holds a
    // NUL or is refused by carries, a later artist can still fill it. An empty carries function
    // accepts every value.
    if (!recordField || taken[static_cast<std::size_t>(*recordField)])
      continue;
    const bool carried = field.value.size() <= kLargestRecordText &&
                         field.value.find('\0') == std::string::npos &&
                         (!carries || carries(field.value));
    if (carried) {
      taken[static_cast<std::size_t>(*recordField)] = true;
      record.texts[static_cast<std::size_t>(*recordField)] = field.value;
    }
  }
  return record;
}

CommentFields EncoderComments(const TrackTags& record) {
  return FieldsOf(record);
}

}  // namespace player
