#include "tags/comment_fields.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using player::CommentFields;

TEST(CommentFields, GivenFieldsReplaceTheInputsOfTheirName) {
  struct Case {
    const char* what;
    CommentFields input;
    CommentFields given;
    CommentFields merged;
  };
  const Case cases[] = {
      {"nothing given", {{"ARTIST", "A"}, {"ARTIST", "B"}}, {}, {{"ARTIST", "A"}, {"ARTIST", "B"}}},
      {"both repeats replaced, whatever the case",
       {{"ARTIST", "A"}, {"TITLE", "T"}, {"Artist", "B"}},
       {{"artist", "C"}},
       {{"TITLE", "T"}, {"artist", "C"}}},
      {"an empty value removes",
       {{"COMMENT", "old"}, {"GENRE", "G"}},
       {{"COMMENT", ""}},
       {{"GENRE", "G"}}},
      {"given repeats stay in their order",
       {{"COMPOSER", "old"}},
       {{"COMPOSER", "x"}, {"TITLE", "t"}, {"COMPOSER", "y"}},
       {{"COMPOSER", "x"}, {"TITLE", "t"}, {"COMPOSER", "y"}}},
      {"empty input values are dropped", {{"ALBUM", ""}, {"DATE", "2001"}}, {}, {{"DATE", "2001"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(player::MergeGivenFields(c.input, c.given), c.merged);
  }
}

TEST(CommentFields, TheFirstOfEachRecordTextGoesIntoTheRecord) {
  const player::RecordSplit split = player::SplitForRecord({{"artist", "First"},
                                                            {"COMPOSER", "C"},
                                                            {"ARTIST", "Second"},
                                                            {"TrackNumber", "7"},
                                                            {"TITLE", std::string("a\0b", 3)},
                                                            {"TITLE", "Plain"},
                                                            {"DESCRIPTION", "D"}});
  EXPECT_EQ(split.record[player::TagField::Artist], "First");
  EXPECT_EQ(split.record[player::TagField::TrackNumber], "7");
  // The record ends a text at its first NUL, so such a text keeps its own field.
  EXPECT_EQ(split.record[player::TagField::Title], "Plain");
  EXPECT_EQ(split.record[player::TagField::Comment], "");
  EXPECT_EQ(split.extra, (CommentFields{{"COMPOSER", "C"},
                                        {"ARTIST", "Second"},
                                        {"TITLE", std::string("a\0b", 3)},
                                        {"DESCRIPTION", "D"}}));
}

TEST(CommentFields, ATextTheRecordWouldChangeStaysAField) {
  const auto asciiOnly = [](const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0; });
  };
  const player::RecordSplit split = player::SplitForRecord(
      {{"ARTIST", "\xE6\x97\xA5"}, {"ARTIST", "Plain"}, {"TITLE", "T"}}, asciiOnly);
  EXPECT_EQ(split.record[player::TagField::Artist], "Plain");
  EXPECT_EQ(split.record[player::TagField::Title], "T");
  EXPECT_EQ(split.extra, (CommentFields{{"ARTIST", "\xE6\x97\xA5"}}));
}

TEST(CommentFields, NamesAreAsciiWithoutEqualsSign) {
  for (const char* name : {"TITLE", "REPLAYGAIN_TRACK_GAIN", "COMMENT:desc", "a b"})
    EXPECT_TRUE(player::IsFieldName(name)) << name;
  for (const char* name : {"", "A=B", "caf\xC3\xA9", "tab\there", "~"})
    EXPECT_FALSE(player::IsFieldName(name)) << name;
}

}  // namespace
