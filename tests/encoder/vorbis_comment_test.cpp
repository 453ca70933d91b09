/*
 * Checks which comment entries are built from a track record, in which order and in which
 * encoding. Each case builds a comment, sends it through libvorbis's header writer and parser, and
 * compares the decoded entries with a full expected list, so extra, missing or reordered entries
 * all fail. The ANSI code page is process-wide state that decides how the record's bytes are read,
 * so it is set before each case and put back at the end.
 */
#include "vorbis_comment.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win_text.h"
#include "support/track_info_builder.h"

namespace {

// Expected as the first entry whenever there is a record, even one whose texts are all empty.
const std::string kEncodedBy = "encoded by=Ogg Vorbis aoTuV Encoder for Sound Player Verinde";

struct DecodedComment {
  std::string vendor;
  std::vector<std::string> user;
};

// Builds the comment, writes the three header packets and reads them back with libvorbis's own
// parser, so what is checked is what a decoder will see.
DecodedComment BuildAndDecode(const VSSTrackInfo* record) {
  vorbis_comment built;
  // The struct is passed in uninitialised, so BuildVorbisComment must initialise it itself, also
  // for a null record. The clear at the end relies on that.
  rorovidu::BuildVorbisComment(&built, record);
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_dsp_state dsp;
  DecodedComment result;
  // The encoder set-up exists only because the header writer needs a working analysis state; its
  // rate and quality have no bearing on the comments.
  if (vorbis_encode_init_vbr(&info, 1, 44100, 0.3f) == 0 &&
      vorbis_analysis_init(&dsp, &info) == 0) {
    ogg_packet id, comment, codebooks;
    // The packets point into memory owned by dsp, so they must be parsed before dsp is cleared.
    EXPECT_EQ(vorbis_analysis_headerout(&dsp, &built, &id, &comment, &codebooks), 0);
    vorbis_info decodedInfo;
    vorbis_info_init(&decodedInfo);
    vorbis_comment decoded;
    vorbis_comment_init(&decoded);
    // The parser insists on the identification header before the comment header. The codebook
    // packet is left out because the comments are complete after the second.
    EXPECT_EQ(vorbis_synthesis_headerin(&decodedInfo, &decoded, &id), 0);
    EXPECT_EQ(vorbis_synthesis_headerin(&decodedInfo, &decoded, &comment), 0);
    result.vendor = decoded.vendor ? decoded.vendor : "";
    for (int i = 0; i < decoded.comments; ++i) {
      // Uses the stored length and not the terminating NUL, so a NUL inside an entry would show up
      // in the comparison.
      result.user.emplace_back(decoded.user_comments[i],
                               static_cast<std::size_t>(decoded.comment_lengths[i]));
    }
    vorbis_comment_clear(&decoded);
    vorbis_info_clear(&decodedInfo);
    vorbis_dsp_clear(&dsp);
  } else {
    ADD_FAILURE() << "libvorbis refused the test encoder set-up";
  }
  vorbis_info_clear(&info);
  vorbis_comment_clear(&built);
  return result;
}

// A null record gives no user entries at all, not even the encoder line. The vendor string comes
// from the library.
TEST(VorbisComment, NullRecordLeavesOnlyTheLibraryVendor) {
  const DecodedComment decoded = BuildAndDecode(nullptr);
  EXPECT_FALSE(decoded.vendor.empty());
  EXPECT_TRUE(decoded.user.empty());
}

support::TrackInfoRecord AllTexts() {
  return support::TrackInfoBuilder()
      .artist("Artist")
      .title("Title")
      .album("Album")
      .date("2001")
      .trackNumber("7")
      .genre("Genre")
      .comment("Comment")
      .build();
}

struct CommentCase {
  const char* name;
  const char* ansiCharset;  // null: the host's own (the C locale's, read as UTF-8, on Linux)
  std::function<support::TrackInfoRecord()> record;
  std::vector<std::string> expected;
};

TEST(VorbisComment, FieldsFromTheRecord) {
  const CommentCase cases[] = {
    {"all texts empty", nullptr, [] { return support::TrackInfoBuilder().build(); }, {kEncodedBy}},
    {"every text present, in comment order",
     nullptr,
     AllTexts,
     {kEncodedBy, "title=Title", "artist=Artist", "date=2001", "album=Album", "tracknumber=7",
      "genre=Genre", "comment=Comment"}},
    {"CP932 text arrives as UTF-8",
     "CP932",
     [] { return support::TrackInfoBuilder().title("\x82\xA0").build(); },
     {kEncodedBy, "title=\xE3\x81\x82"}},
#if !defined(_WIN32)
    // Windows never has UTF-8 as the ANSI code page of a host like ours.
    {"character beyond U+FFFF keeps all four bytes",
     nullptr,
     [] { return support::TrackInfoBuilder().genre("\xF0\x9F\x98\x80").build(); },
     {kEncodedBy, "genre=\xF0\x9F\x98\x80"}},
    {"stray byte becomes U+FFFD",
     nullptr,
     [] { return support::TrackInfoBuilder().title("A\xFF").build(); },
     {kEncodedBy, "title=A\xEF\xBF\xBD"}},
#endif
    {"values are neither split nor trimmed",
     nullptr,
     [] { return support::TrackInfoBuilder().title("a=b=c").artist("   ").build(); },
     {kEncodedBy, "title=a=b=c", "artist=   "}},
    {"text without a NUL inside the record is left out",
     nullptr,
     [] {
       // The record is built twice: once to learn its real Size, then again with that Size less
       // one. The comment's NUL then lies just outside the record, so that text is dropped while
       // the artist, which ends earlier, stays.
       support::TrackInfoBuilder builder;
       builder.artist("Artist").comment("Comment");
       // The comment is laid out last, so its NUL is the record's last byte.
       return builder.sizeField(builder.build().get()->Size - 1).build();
     },
     {kEncodedBy, "artist=Artist"}},
  };
  for (const CommentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the comment is built, since the record carries raw bytes and this choice
    // decides how they become UTF-8.
    ASSERT_TRUE(SetAnsiCodePage(c.ansiCharset));
    const support::TrackInfoRecord record = c.record();
    EXPECT_EQ(BuildAndDecode(record.get()).user, c.expected);
  }
  // Puts the host's own code page back for the tests that follow.
  SetAnsiCodePage(nullptr);
}

}  // namespace
