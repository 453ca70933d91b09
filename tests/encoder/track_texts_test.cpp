#include "track_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/track_info_builder.h"

namespace {

using rorovidu::TrackText;

TEST(TrackText, ReadsEachTextOfAWellFormedRecord) {
  const support::TrackInfoRecord record = support::TrackInfoBuilder()
                                              .artist("Artist")
                                              .title("Title")
                                              .album("")
                                              .comment("Last text")
                                              .build();
  const VSSTrackInfo* info = record.get();
  EXPECT_EQ(TrackText(info, info->ArtistOffset), "Artist");
  EXPECT_EQ(TrackText(info, info->TitleOffset), "Title");
  EXPECT_EQ(TrackText(info, info->AlbumOffset), "");
  EXPECT_EQ(TrackText(info, info->CommentOffset), "Last text");
  EXPECT_EQ(TrackText(nullptr, 0), "");
}

// The builder lays the texts out in field order, so the comment is the last thing in the record
// and its NUL is the record's last byte. Every case leaves readable bytes where a careless reader
// would find a text, so reading as empty shows the guard and not luck.
TEST(TrackText, MalformedRecordsReadAsEmpty) {
  const support::TrackInfoRecord reference =
      support::TrackInfoBuilder().title("Title").comment("Last").build();
  const std::uint32_t realSize = reference.get()->Size;
  const std::uint32_t titleOffset = reference.get()->TitleOffset;
  const std::uint32_t commentStart = 36 + reference.get()->CommentOffset;

  struct Case {
    const char* name;
    std::uint32_t sizeField;
    std::uint32_t offset;
  };
  const Case cases[] = {
      {"NUL just outside Size", realSize - 1, commentStart - 36},
      {"start exactly at Size", commentStart, commentStart - 36},
      {"start beyond Size", commentStart - 1, commentStart - 36},
      // 36 + offset wraps to 4 in 32 bits, inside the record's head.
      {"start wraps round in 32 bits", realSize, 0xFFFFFFFFu - 31},
      {"Size smaller than the head", 8, titleOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const support::TrackInfoRecord record =
        support::TrackInfoBuilder().title("Title").comment("Last").sizeField(c.sizeField).build();
    EXPECT_EQ(TrackText(record.get(), c.offset), "");
  }
}

}  // namespace
