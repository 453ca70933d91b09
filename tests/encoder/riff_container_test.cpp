/*
 * Checks the RIFF file built around Ogg data byte by byte: the zeroed placeholder, the 66-byte
 * header that replaces it, the pad byte after odd data and the LIST chunk of track texts. Apart
 * from the placeholder test, each test gets its file from Wrap, which runs the two container calls
 * around filler bytes in memory, and then reads fields back at fixed offsets. The expected numbers
 * are written out by hand instead of being computed with the formulas under test.
 */
#include "riff_container.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/memory_stream.h"
#include "support/track_info_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kOggFiller = 0xA5;  // never 0, so a pad byte stands out

// Plays the pass's part: reserve the header, write `oggBytes` of "Ogg data", finish.
Bytes Wrap(const VSSTrackInfo* info, int channels, std::uint32_t rate, std::int64_t frames,
           std::size_t oggBytes) {
  // The order matters: the placeholder must come first so the Ogg bytes start at offset 66, and
  // the finishing call must come last because the sizes it stores depend on what was written.
  support::MemoryStream stream;
  rorovidu::WriteRiffPlaceholder(&stream);
  const Bytes ogg(oggBytes, kOggFiller);
  VssULong written = 0;
  stream.Write(ogg.data(), static_cast<VssULong>(ogg.size()), &written);
  rorovidu::FinishRiffContainer(&stream, info, channels, rate, frames);
  return stream.bytes();
}

// at() throws when a file is too short, so the test fails instead of reading past the end.
std::uint32_t Le32At(const Bytes& bytes, std::size_t at) {
  return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
         static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}
std::uint16_t Le16At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}
// Does no bounds check of its own, so four bytes must exist at the offset.
std::string IdAt(const Bytes& bytes, std::size_t at) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
}
Bytes Tail(const Bytes& bytes, std::size_t from) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
}
// Takes a std::string so that NUL bytes inside the expected text survive.
Bytes FromText(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST(RiffContainer, PlaceholderReservesTheHeaderAsZeros) {
  support::MemoryStream stream;
  rorovidu::WriteRiffPlaceholder(&stream);
  // Parentheses are needed here: braces would make a vector of the two bytes 66 and 0.
  EXPECT_EQ(stream.bytes(), Bytes(66, 0));
}

TEST(RiffContainer, WholeHeaderOfAStereoFile) {
  // 441000 frames at 44100 Hz last 10 seconds, so 1000000 Ogg bytes average 100000 per second,
  // stored as A0 86 01 00. The RIFF size is 1000066 - 8 = 1000058, stored as 7A 42 0F 00.
  const Bytes file = Wrap(nullptr, 2, 44100, 441000, 1000000);
  const Bytes expected = {
      0x52, 0x49, 0x46, 0x46, 0x7A, 0x42, 0x0F, 0x00, 0x57, 0x41, 0x56, 0x45,  //
      0x66, 0x6D, 0x74, 0x20, 0x1A, 0x00, 0x00, 0x00, 0x4F, 0x67, 0x02, 0x00,  //
      0x44, 0xAC, 0x00, 0x00, 0xA0, 0x86, 0x01, 0x00, 0x88, 0x58, 0x10, 0x00,  //
      0x08, 0x00, 0x20, 0x06, 0x01, 0x20, 0x15, 0x06, 0x01, 0x20, 0x66, 0x61,  //
      0x63, 0x74, 0x04, 0x00, 0x00, 0x00, 0xA8, 0xBA, 0x06, 0x00, 0x64, 0x61,  //
      0x74, 0x61, 0x40, 0x42, 0x0F, 0x00,
  };
  ASSERT_EQ(file.size(), 66u + 1000000u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 66), expected);
  EXPECT_EQ(file.back(), kOggFiller);
}

// The last four fields are the values expected in the header. dataSize includes the pad byte, so
// it can be one more than oggBytes.
struct HeaderCase {
  const char* name;
  int channels;
  std::uint32_t rate;
  std::int64_t frames;
  std::size_t oggBytes;
  std::uint32_t averageBytesPerSecond;
  std::uint16_t blockAlign;
  std::uint32_t framesField;
  std::uint32_t dataSize;
};

TEST(RiffContainer, HeaderNumbers) {
  // Block align is twice the rate cut to 16 bits, whatever the channel count: 2 * 48000 = 96000
  // leaves 30464, and the mono row still doubles 11025. The average is dataSize * rate / frames,
  // and 0 when there are no frames. In the last row 200000 * 96000 / 4294967301 gives 4, while
  // dividing by the cut count of 5 would give 3840000000.
  const HeaderCase cases[] = {
      {"48000 Hz block align keeps 16 bits", 2, 48000, 48000, 1000, 1000, 30464, 48000, 1000},
      {"22050 Hz block align fits", 2, 22050, 22050, 1000, 1000, 44100, 22050, 1000},
      {"8-bit mono input", 1, 11025, 11025, 500, 500, 22050, 11025, 500},
      {"odd Ogg data counts its pad byte", 2, 44100, 44100, 1001, 1002, 22664, 44100, 1002},
      {"no frame read", 2, 44100, 0, 1000, 0, 22664, 0, 1000},
      // The division uses all 64 bits of the count; only the stored count is cut to 32.
      {"frames beyond 32 bits", 2, 96000, (std::int64_t{1} << 32) + 5, 200000, 4, 60928, 5, 200000},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = Wrap(nullptr, c.channels, c.rate, c.frames, c.oggBytes);
    ASSERT_EQ(file.size(), 66u + c.dataSize);
    // The RIFF size leaves out the 8 bytes of its own id and size field.
    EXPECT_EQ(Le32At(file, 4), file.size() - 8) << "RIFF size";
    EXPECT_EQ(Le16At(file, 22), c.channels);
    EXPECT_EQ(Le32At(file, 24), c.rate);
    EXPECT_EQ(Le32At(file, 28), c.averageBytesPerSecond);
    EXPECT_EQ(Le16At(file, 32), c.blockAlign);
    EXPECT_EQ(Le16At(file, 34), 16) << "bits per sample";
    EXPECT_EQ(Le32At(file, 54), c.framesField);
    EXPECT_EQ(Le32At(file, 62), c.dataSize);
    if (c.oggBytes % 2 == 1) {
      EXPECT_EQ(file.back(), 0) << "pad byte";
    }
  }
}

TEST(RiffContainer, NoListChunkWithoutTexts) {
  support::TrackInfoBuilder commentWithoutNul;
  commentWithoutNul.comment("Comment");
  // Declares the record one byte shorter than it was built, which puts the comment's final NUL
  // outside it.
  commentWithoutNul.sizeField(commentWithoutNul.build().get()->Size - 1);
  const support::TrackInfoRecord empty = support::TrackInfoBuilder().build();
  const support::TrackInfoRecord malformed = commentWithoutNul.build();
  // The table keeps bare pointers, so the records above are named variables that live until the
  // loop ends.
  const std::pair<const char*, const VSSTrackInfo*> cases[] = {
      {"no record", nullptr},
      {"every text empty", empty.get()},
      {"only text has no NUL inside the record", malformed.get()},
  };
  for (const auto& [name, info] : cases) {
    SCOPED_TRACE(name);
    // The odd length forces a pad byte, so the size check below also shows that nothing follows
    // the pad.
    const Bytes file = Wrap(info, 2, 44100, 44100, 1001);
    ASSERT_EQ(file.size(), 66u + 1002u);
    EXPECT_EQ(Le32At(file, 4), file.size() - 8);
  }
}

TEST(RiffContainer, ListChunkBytes) {
  struct Case {
    const char* name;
    support::TrackInfoRecord record;
    std::string expected;
  };
  using namespace std::string_literals;
  // A text's size field counts its NUL but not the pad: "abcd" stores 5 and takes 6 bytes, "abc"
  // stores 4 and takes 4. The title case adds up to 4 + 14 + 14 = 32, or 0x20. The s suffix keeps
  // the embedded NULs, which a plain literal would end at.
  const Case cases[] = {
      {"four-character title twice, each padded", support::TrackInfoBuilder().title("abcd").build(),
       "LIST\x20\0\0\0INFO"
       "ISBJ\x05\0\0\0abcd\0\0"
       "INAM\x05\0\0\0abcd\0\0"s},
      {"three-character text needs no pad", support::TrackInfoBuilder().date("abc").build(),
       "LIST\x10\0\0\0INFO"
       "ICRD\x04\0\0\0abc\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = Wrap(c.record.get(), 2, 44100, 44100, 1001);
    EXPECT_EQ(Tail(file, 66 + 1002), FromText(c.expected));
    EXPECT_EQ(Le32At(file, 4), file.size() - 8);
    EXPECT_EQ(Le32At(file, 62), 1002u) << "the LIST chunk is not data";
  }
}

// Walks the chunk as a reader would, so the sizes must agree with what is really there.
TEST(RiffContainer, EveryTextInOrderAsTheHostsBytes) {
  const support::TrackInfoRecord record = support::TrackInfoBuilder()
                                              .artist("\x82\xA0")  // CP932, not converted
                                              .title("Title")
                                              .album("Album!")
                                              .date("2001")
                                              .trackNumber("7")
                                              .genre("Genre")
                                              .comment("Comment")
                                              .build();
  const Bytes file = Wrap(record.get(), 2, 44100, 44100, 1000);
  const std::size_t list = 66 + 1000;
  ASSERT_EQ(IdAt(file, list), "LIST");
  // The LIST size must end exactly at the end of the file, so this is the last chunk.
  ASSERT_EQ(list + 8 + Le32At(file, list + 4), file.size());
  ASSERT_EQ(IdAt(file, list + 8), "INFO");

  std::vector<std::pair<std::string, std::string>> found;
  // The first entry starts 12 bytes in, after the LIST id, its size and the INFO id.
  for (std::size_t at = list + 12; at < file.size();) {
    const std::uint32_t length = Le32At(file, at + 4);
    // Must come before the reads below, which index the file without a check.
    ASSERT_LE(at + 8 + length, file.size());
    ASSERT_EQ(file[at + 8 + length - 1], 0) << "text keeps its NUL";
    found.emplace_back(
        IdAt(file, at),
        std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length - 1)));
    // An odd length is followed by one pad byte that it does not count: "2001" has length 5 and
    // moves on by 14, and "Title" with length 6 also moves on by 14.
    at += 8 + length + (length & 1);
  }
  // The order is the container's own, not that of the builder calls: the artist is set first but
  // comes last. The one title fills both ISBJ and INAM.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ICRD", "2001"}, {"IPRD", "Album!"}, {"ISBJ", "Title"},   {"INAM", "Title"},
      {"ITRK", "7"},    {"IGNR", "Genre"},  {"ICMT", "Comment"}, {"IART", "\x82\xA0"},
  };
  EXPECT_EQ(found, expected);
}

}  // namespace
