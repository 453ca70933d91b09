/*
 * Checks the rules for lists of comment fields, which are ordered name and value pairs that may
 * repeat a name. MergeGivenFields combines a file's own fields with those the user gives, RecordOf
 * picks the texts that fit the smaller fixed record, and EncoderComments turns that record back
 * into fields. Names match without regard to case throughout, and order matters in the
 * comparisons.
 */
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
  // In the third case title takes over the place of TITLE, spelling included, and GENRE, which has
  // no counterpart, goes to the end. In the fifth both COMPOSER values move into the single old
  // place, so y comes before TITLE although it was given after it.
  const Case cases[] = {
      {"nothing given", {{"ARTIST", "A"}, {"ARTIST", "B"}}, {}, {{"ARTIST", "A"}, {"ARTIST", "B"}}},
      {"both repeats replaced where the first stood, whatever the case",
       {{"ARTIST", "A"}, {"TITLE", "T"}, {"Artist", "B"}},
       {{"artist", "C"}},
       {{"artist", "C"}, {"TITLE", "T"}}},
      {"a name the input lacks follows its fields",
       {{"TITLE", "T"}, {"ALBUM", "L"}},
       {{"GENRE", "G"}, {"title", "New"}},
       {{"title", "New"}, {"ALBUM", "L"}, {"GENRE", "G"}}},
      {"an empty value removes",
       {{"COMMENT", "old"}, {"GENRE", "G"}},
       {{"COMMENT", ""}},
       {{"GENRE", "G"}}},
      {"given repeats stay in their order",
       {{"COMPOSER", "old"}},
       {{"COMPOSER", "x"}, {"TITLE", "t"}, {"COMPOSER", "y"}},
       {{"COMPOSER", "x"}, {"COMPOSER", "y"}, {"TITLE", "t"}}},
      {"empty input values stay",
       {{"ALBUM", ""}, {"DATE", "2001"}},
       {},
       {{"ALBUM", ""}, {"DATE", "2001"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(player::MergeGivenFields(c.input, c.given), c.merged);
  }
}

TEST(CommentFields, TheFirstOfEachRecordTextGoesIntoTheRecord) {
  // The explicit length of 3 keeps the NUL inside the first title; built from the literal alone,
  // the string would stop at "a" and be an ordinary text.
  const player::TrackTags record = player::RecordOf({{"artist", "First"},
                                                     {"COMPOSER", "C"},
                                                     {"ARTIST", "Second"},
                                                     {"TrackNumber", "7"},
                                                     {"TITLE", std::string("a\0b", 3)},
                                                     {"TITLE", "Plain"},
                                                     {"COMMENT", std::string(70000, 'x')},
                                                     {"DESCRIPTION", "D"}});
  EXPECT_EQ(record[player::TagField::Artist], "First");
  EXPECT_EQ(record[player::TagField::TrackNumber], "7");
  // The record ends a text at its first NUL, so such a text stays out; so does a large one.
  EXPECT_EQ(record[player::TagField::Title], "Plain");
  // The only COMMENT is too large, so the field stays empty; DESCRIPTION does not stand in for it.
  EXPECT_EQ(record[player::TagField::Comment], "");
  // What the encoder writes from it, in its order and small letters.
  EXPECT_EQ(player::EncoderComments(record),
            (CommentFields{{"title", "Plain"}, {"artist", "First"}, {"tracknumber", "7"}}));
}

TEST(CommentFields, ATextTheRecordWouldChangeStaysOut) {
  // Stands for a character set that holds ASCII only. With a signed char, bytes from 0x80 up are
  // negative, so the first ARTIST is refused and the next one that passes is taken instead of
  // leaving the field empty.
  const auto asciiOnly = [](const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0; });
  };
  const player::TrackTags record = player::RecordOf(
      {{"ARTIST", "\xE6\x97\xA5"}, {"ARTIST", "Plain"}, {"TITLE", "T"}}, asciiOnly);
  EXPECT_EQ(record[player::TagField::Artist], "Plain");
  EXPECT_EQ(record[player::TagField::Title], "T");
}

TEST(CommentFields, NamesAreAsciiWithoutEqualsSign) {
  // Space and colon are allowed inside a name. The refused names below include the empty one, a
  // control character, bytes beyond ASCII and "~", which lies just past the last permitted
  // character, "}".
  for (const char* name : {"TITLE", "REPLAYGAIN_TRACK_GAIN", "COMMENT:desc", "a b"})
    EXPECT_TRUE(player::IsFieldName(name)) << name;
  for (const char* name : {"", "A=B", "caf\xC3\xA9", "tab\there", "~"})
    EXPECT_FALSE(player::IsFieldName(name)) << name;
}

}  // namespace
