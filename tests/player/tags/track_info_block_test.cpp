/*
 * Builds track info records from tag sets and checks their bytes: a fixed head, then a text area
 * holding seven NUL-terminated texts. Each test fills the tags, constructs the block, then follows
 * the head's offsets through a shared bounds-checking reader. Expected sizes are 36 plus each
 * text's length and its NUL.
 */
#include "tags/track_info_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vss/fourcc.h"

namespace {

using player::TagField;

// Reads a text the way the module does: at byte 36 plus its offset, up to the NUL.
std::string TextAt(const player::TrackInfoBlock& block, std::uint32_t offset) {
  const auto* bytes = reinterpret_cast<const char*>(block.get());
  EXPECT_LT(kTrackInfoTextArea + offset, block.size());
  const char* text = bytes + kTrackInfoTextArea + offset;
  // The search covers just the bytes left after the offset, so a NUL beyond the record doesn't
  // count.
  EXPECT_NE(std::memchr(text, '\0', block.size() - kTrackInfoTextArea - offset), nullptr)
      << "no NUL inside Size";
  return text;
}

TEST(TrackInfoBlock, PutsEveryTextWhereItsOffsetPoints) {
  player::TrackTags tags;
  tags[TagField::Title] = "Title";
  tags[TagField::Artist] = "An Artist";
  tags[TagField::Album] = "Album";
  tags[TagField::Date] = "1999";
  tags[TagField::TrackNumber] = "12";
  tags[TagField::Genre] = "";
  tags[TagField::Comment] = "A comment";
  player::TrackInfoBlock block(tags);
  const VSSTrackInfo& head = *block.get();

  EXPECT_EQ(head.FourCC, kFourCC_VAFC);
  EXPECT_EQ(head.Size, block.size());
  // Summed in the order the tags are set above, not in layout order: 36 + 41 = 77. The empty genre
  // still costs one byte.
  EXPECT_EQ(head.Size, 36u + 6 + 10 + 6 + 5 + 3 + 1 + 10);
  EXPECT_EQ(TextAt(block, head.ArtistOffset), "An Artist");
  EXPECT_EQ(TextAt(block, head.TitleOffset), "Title");
  EXPECT_EQ(TextAt(block, head.AlbumOffset), "Album");
  EXPECT_EQ(TextAt(block, head.DateOffset), "1999");
  EXPECT_EQ(TextAt(block, head.TrackNumberOffset), "12");
  EXPECT_EQ(TextAt(block, head.GenreOffset), "");
  EXPECT_EQ(TextAt(block, head.CommentOffset), "A comment");
  // Offsets count from the text area, not from the start of the record.
  EXPECT_EQ(head.ArtistOffset, 0u);
}

TEST(TrackInfoBlock, EmptyTextsAreLoneNulsAndTheRecordStaysLargeEnough) {
  player::TrackInfoBlock block{player::TrackTags{}};
  // Tags that were never set still take a NUL each, giving 43.
  EXPECT_EQ(block.get()->Size, 36u + 7);
  EXPECT_GE(block.get()->Size, kTrackInfoMinSize);
  EXPECT_EQ(TextAt(block, block.get()->CommentOffset), "");
}

TEST(TrackInfoBlock, ATextEndsAtItsFirstNul) {
  player::TrackTags tags;
  // The explicit length 12 (6 + 1 + 5) keeps the embedded NUL; a plain literal would stop at
  // "before".
  tags[TagField::Title] = std::string("before\0after", 12);
  tags[TagField::Album] = "next";
  player::TrackInfoBlock block(tags);
  EXPECT_EQ(TextAt(block, block.get()->TitleOffset), "before");
  EXPECT_EQ(TextAt(block, block.get()->AlbumOffset), "next");
  // "before" takes 7 bytes and "next" 5; "after" adds nothing, so the total is 53.
  EXPECT_EQ(block.get()->Size, 36u + 1 + 7 + 5 + 1 + 1 + 1 + 1);
}

}  // namespace
