/*
 * Rewrites the comment header of encoded Ogg Vorbis streams, bare or inside a RIFF file, and
 * verifies that nothing else changes. Streams come from EncodeTone, go through AddStreamComments
 * or AddRiffStreamComments, and are then examined in several ways: decoded by libvorbisfile,
 * inspected by InspectOgg, and in places compared byte by byte using page offsets computed here.
 * Decoding the original as well gives the samples and vendor text that the rewritten stream must
 * reproduce.
 */
#include "comment_header_rewrite.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <string>
#include <vector>

#include "inspection/ogg_inspector.h"
#include "inspection/riff_ogg_file.h"
#include "player/vorbis_tone.h"
#include "player/wav_bytes.h"

namespace {

using playertest::Bytes;
using playertest::EncodeTone;

// A read position over bytes it does not own; the buffer must outlive the decoder that reads
// through it.
struct MemoryFile {
  const Bytes* bytes;
  std::size_t at = 0;
};

// Follows the contract of fread: it copies no more than what is left, moves the position on and
// returns the number of items, so 0 marks the end of the data.
std::size_t ReadMemory(void* buffer, std::size_t size, std::size_t count, void* source) {
  auto* file = static_cast<MemoryFile*>(source);
  const std::size_t wanted = std::min(size * count, file->bytes->size() - file->at);
  std::memcpy(buffer, file->bytes->data() + file->at, wanted);
  file->at += wanted;
  return wanted / size;
}

struct Decoded {
  std::string vendor;
  std::vector<std::string> comments;
  std::vector<float> samples;
};

// Through libvorbisfile, which checks every page's checksum and sequence.
Decoded Decode(const Bytes& ogg) {
  Decoded decoded;
  MemoryFile source{&ogg};
  OggVorbis_File file;
  // Without seek and tell functions libvorbisfile treats the source as a plain stream and reads it
  // front to back. Without a close function the source stays the caller's.
  ov_callbacks callbacks{&ReadMemory, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0) {
    ADD_FAILURE() << "libvorbisfile cannot open the stream";
    return decoded;
  }
  const vorbis_comment* comment = ov_comment(&file, -1);
  decoded.vendor = comment->vendor;
  // Uses the stored lengths instead of relying on a terminator, so a comment containing a NUL
  // would be compared whole.
  for (int i = 0; i < comment->comments; ++i)
    decoded.comments.emplace_back(comment->user_comments[i], comment->comment_lengths[i]);
  float** pcm = nullptr;
  int section = 0;
  // ov_read_float returns the samples per channel, 0 at the end and a negative value for a gap or
  // damage. The buffers behind pcm belong to the library and hold good only until the next call,
  // so the samples are copied out in each round.
  for (long got; (got = ov_read_float(&file, &pcm, 4096, &section)) != 0;) {
    if (got < 0) {
      ADD_FAILURE() << "a hole in the stream";
      break;
    }
    // Interleaves left and right; reading pcm[1] requires a stream with two channels.
    for (long i = 0; i < got; ++i)
      decoded.samples.insert(decoded.samples.end(), {pcm[0][i], pcm[1][i]});
  }
  ov_clear(&file);
  return decoded;
}

// Offsets of the pages, read from their lengths.
std::vector<std::size_t> PageOffsets(const Bytes& ogg) {
  std::vector<std::size_t> offsets;
  for (std::size_t at = 0; at + 27 <= ogg.size();) {
    offsets.push_back(at);
    // A page has a 27-byte header whose last byte counts the segments, then one length byte per
    // segment, then the body. Two segments of 255 and 10 give 27 + 2 + 265 = 294 bytes to the next
    // page.
    std::size_t size = 27 + ogg[at + 26];
    for (int i = 0; i < ogg[at + 26]; ++i)
      size += ogg[at + 27 + i];
    at += size;
  }
  return offsets;
}

// The fields follow the encoder's stamp in their order, the record's texts among them.
TEST(CommentHeaderRewrite, SetsTheFieldsAfterTheEncodersStampAndLeavesTheAudioAlone) {
  const Bytes original = EncodeTone({"encoded by=me", "title=Tone"});
  const Decoded before = Decode(original);
  // A field the size of a cover picture spreads the comment header over many pages.
  for (std::size_t size : {std::size_t{20}, std::size_t{300000}}) {
    SCOPED_TRACE(size);
    const std::string large(size, 'x');
    // The given Title replaces the encoder's title=Tone, while the stamp, which no given field
    // names, stays in front.
    const Bytes rewritten = player::AddStreamComments(
        original, {{"COMPOSER", "C"}, {"Title", "Tone"}, {"ARTIST", "B"}, {"X", large}});
    const Decoded after = Decode(rewritten);
    EXPECT_EQ(after.vendor, before.vendor);
    EXPECT_EQ(after.comments, (std::vector<std::string>{"encoded by=me", "COMPOSER=C", "Title=Tone",
                                                        "ARTIST=B", "X=" + large}));
    EXPECT_EQ(after.samples, before.samples);
    const player::OggReport report = player::InspectOgg(rewritten);
    EXPECT_FALSE(report.Damaged(0));
    EXPECT_EQ(report.sequenceGaps, 0u);
    EXPECT_TRUE(report.endMarked);

    // Audio pages keep every byte but the sequence number and the checksum.
    const auto oldPages = PageOffsets(original);
    const auto newPages = PageOffsets(rewritten);
    ASSERT_GE(newPages.size(), oldPages.size());
    // Pages added by the longer comment header push the later ones back by this many places. One
    // page body holds at most 255 * 255 = 65025 bytes, so the field of 300000 must add pages and
    // the one of 20 must not.
    const std::size_t shift = newPages.size() - oldPages.size();
    EXPECT_EQ(shift > 0, size > 100000);
    for (std::size_t i = 3; i < oldPages.size(); ++i) {
      const std::size_t end = i + 1 < oldPages.size() ? oldPages[i + 1] : original.size();
      Bytes oldPage(original.begin() + oldPages[i], original.begin() + end);
      Bytes newPage(rewritten.begin() + newPages[i + shift],
                    rewritten.begin() + newPages[i + shift] + oldPage.size());
      // Bytes 18 to 25 hold the sequence number and the checksum. The comparison from byte 26
      // covers the segment table and the body; the one after it covers the first 18 bytes, which
      // include the flags, the granule position and the serial number.
      EXPECT_EQ(playertest::Bytes(newPage.begin() + 26, newPage.end()),
                playertest::Bytes(oldPage.begin() + 26, oldPage.end()));
      EXPECT_EQ(Bytes(newPage.begin(), newPage.begin() + 18),
                Bytes(oldPage.begin(), oldPage.begin() + 18));
    }
  }
}

// The comment header is paged as it is written; where it ends right at the edge of a page (its
// 255th lacing value, or a last segment of 0 after a full page), readers must still find every
// packet whole.
TEST(CommentHeaderRewrite, PagesAHeaderThatEndsAtAPageEdge) {
  const Bytes original = EncodeTone({"encoded by=me", "title=Tone"});
  const Decoded before = Decode(original);
  // The packet's size with a field of no text: magic, vendor, count, the stamp, the title, X=.
  const std::size_t base = 7 + 4 + before.vendor.size() + 4 + (4 + 13) + (4 + 10) + (4 + 2) + 1;
  // A packet ends with a segment shorter than 255. 254 * 255 bytes give 254 full laces and a
  // closing 0, exactly 255; one byte less than 255 * 255 also gives 255, the last being 254. From
  // 255 * 255 on, the first page is full and the closing segment, 0 or 1 byte long, falls on a
  // later page.
  for (std::size_t packet :
       {std::size_t{254} * 255, std::size_t{255} * 255 - 1, std::size_t{255} * 255,
        std::size_t{255} * 255 + 1, std::size_t{2} * 255 * 255}) {
    SCOPED_TRACE(packet);
    const std::string large(packet - base, 'x');
    const Bytes rewritten = player::AddStreamComments(original, {{"title", "Tone"}, {"X", large}});
    const Decoded after = Decode(rewritten);
    EXPECT_EQ(after.comments,
              (std::vector<std::string>{"encoded by=me", "title=Tone", "X=" + large}));
    EXPECT_EQ(after.samples, before.samples);
    const player::OggReport report = player::InspectOgg(rewritten);
    EXPECT_FALSE(report.Damaged(0));
    EXPECT_EQ(report.sequenceGaps, 0u);
    // The second page carries the comment header alone when it fills 255 laces or fewer.
    const std::size_t second = PageOffsets(rewritten).at(1);
    const std::size_t laces = rewritten[second + 26];
    // Comes to 254 for the first two sizes, whose last lace is the short one, and to 255 for the
    // others, whose packet runs on into the next page.
    const std::size_t fullLaces = std::min<std::size_t>(packet / 255, 255);
    EXPECT_EQ(laces, 255u);
    EXPECT_EQ(std::count(rewritten.begin() + static_cast<std::ptrdiff_t>(second + 27),
                         rewritten.begin() + static_cast<std::ptrdiff_t>(second + 27 + laces), 255),
              static_cast<std::ptrdiff_t>(fullLaces));
  }
}

TEST(CommentHeaderRewrite, RefusesStreamsItCannotRewriteSafely) {
  const Bytes tone = EncodeTone({});
  // Two complete streams back to back, each valid alone; the rewriter must refuse the pair and not
  // edit just the first.
  Bytes chained = tone;
  chained.insert(chained.end(), tone.begin(), tone.end());
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"no Ogg at all", Bytes(200, 'x')},
      {"cut inside a page", Bytes(tone.begin(), tone.begin() + 3000)},
      {"headers only in part", Bytes(tone.begin(), tone.begin() + PageOffsets(tone)[1])},
      {"two streams one after the other", chained},
      {"audio on the last header page", EncodeTone({}, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Refusal means a RewriteError, so the caller receives no partly rewritten bytes.
    EXPECT_THROW(player::AddStreamComments(c.bytes, {{"A", "B"}}), player::RewriteError);
  }
}

TEST(CommentHeaderRewrite, RiffSizesFollowTheLongerStream) {
  const Bytes ogg = EncodeTone({"title=T"});
  Bytes data = ogg;
  // RIFF chunks start at even offsets. The zero is added to the data itself, so the declared size
  // counts it and is even.
  if (data.size() & 1)
    data.push_back(0);
  Bytes fact;
  playertest::Put32(fact, playertest::kToneFrames);
  // LIST stands after data, so it has to move when the stream grows and must still be found
  // afterwards.
  const Bytes file = playertest::WavBuilder()
                         .chunk("fmt ", playertest::FormatBody(0x674F, 2, 44100, 16))
                         .chunk("fact", fact)
                         .chunk("data", data)
                         .chunk("LIST", playertest::InfoListBody({{"INAM", "T"}}))
                         .build();
  const Bytes rewritten =
      player::AddRiffStreamComments(file, {{"title", "T"}, {"COMPOSER", "Somebody Else"}});

  const auto riff = player::ReadRiffOggFile(rewritten);
  ASSERT_TRUE(riff);
  // The RIFF size leaves out the 8 bytes of its own identifier and size field.
  EXPECT_EQ(riff->layout.riffSize, rewritten.size() - 8);
  EXPECT_EQ(riff->dataDeclared % 2, 0u);
  EXPECT_EQ(riff->dataAvailable, riff->dataDeclared);
  // The byte rate follows from the new data size and the playing time, frames / 44100. The product
  // needs 64 bits: 100000 bytes * 44100 is already more than 32 bits can hold.
  EXPECT_EQ(riff->averageBytesPerSecond,
            std::uint64_t{riff->dataDeclared} * 44100 / playertest::kToneFrames);
  // The INFO list is carried over as it was; the new COMPOSER goes into the stream's comments
  // only.
  EXPECT_EQ(riff->infoTexts, (std::vector<std::pair<std::string, std::string>>{{"INAM", "T"}}));
  const Bytes stream(rewritten.begin() + riff->dataOffset,
                     rewritten.begin() + riff->dataOffset + riff->dataDeclared);
  const player::OggReport report = player::InspectOgg(stream);
  EXPECT_FALSE(report.Damaged(1));
  EXPECT_EQ(report.comments, (std::vector<std::string>{"title=T", "COMPOSER=Somebody Else"}));
}

}  // namespace
