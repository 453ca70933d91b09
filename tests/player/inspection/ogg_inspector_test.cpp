#include "inspection/ogg_inspector.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "inspection/ogg_streams.h"
#include "inspection/riff_ogg_file.h"
#include "player/vorbis_tone.h"
#include "player/wav_bytes.h"

namespace {

using playertest::Bytes;

using playertest::EncodeTone;
constexpr long kRate = playertest::kToneRate;
constexpr int kFrames = playertest::kToneFrames;

// Where the n-th page starts.
std::size_t PageStart(const Bytes& ogg, int n) {
  std::size_t at = 0;
  for (int found = 0; at + 4 <= ogg.size(); ++at) {
    if (std::memcmp(ogg.data() + at, "OggS", 4) == 0 && found++ == n)
      return at;
  }
  ADD_FAILURE() << "no page " << n;
  return 0;
}

TEST(OggInspector, DescribesAHealthyStream) {
  const Bytes ogg = EncodeTone({"TITLE=Tone", "ARTIST=Nobody"});
  player::OggReport report = player::InspectOgg(ogg);
  EXPECT_EQ(report.headerProblem, "");
  EXPECT_EQ(report.channels, 2);
  EXPECT_EQ(report.rate, kRate);
  EXPECT_EQ(report.serial, 4242u);
  EXPECT_EQ(report.comments, (std::vector<std::string>{"TITLE=Tone", "ARTIST=Nobody"}));
  EXPECT_NE(report.vendor.find("Xiph.Org"), std::string::npos);
  EXPECT_EQ(report.lastGranule, kFrames);
  EXPECT_DOUBLE_EQ(report.DurationSeconds(), 4.0);
  EXPECT_EQ(report.streamBytes, ogg.size());
  EXPECT_TRUE(report.beginningMarked);
  EXPECT_TRUE(report.endMarked);
  EXPECT_GT(report.audioPackets, 40u);
  EXPECT_FALSE(report.Damaged(0));
}

TEST(OggInspector, FindsDamage) {
  const Bytes healthy = EncodeTone({});
  struct Case {
    const char* name;
    Bytes bytes;
    std::uint64_t damagedRuns, sequenceGaps, leading, trailing;
    bool endMarked;
  };
  Bytes flipped = healthy;
  flipped[PageStart(healthy, 3) + 40] ^= 0x55;  // inside a page: its CRC no longer holds
  Bytes cut(healthy.begin(),
            healthy.begin() + static_cast<std::ptrdiff_t>(PageStart(healthy, 4) + 100));
  Bytes prefixed = healthy;
  prefixed.insert(prefixed.begin(), {'j', 'u', 'n', 'k'});
  Bytes padded = healthy;
  padded.push_back(0);
  // What is left of a page cut off in the middle, before the last page: its head declares a
  // body longer than everything that follows.
  Bytes cutBeforeLast = healthy;
  Bytes cutHead = {'O', 'g', 'g', 'S', 0, 0};
  cutHead.resize(26, 0x11);
  cutHead.push_back(255);
  cutHead.resize(cutHead.size() + 255, 255);
  std::size_t lastPage = healthy.size() - 4;
  while (std::memcmp(healthy.data() + lastPage, "OggS", 4) != 0)
    --lastPage;
  cutBeforeLast.insert(cutBeforeLast.begin() + static_cast<std::ptrdiff_t>(lastPage),
                       cutHead.begin(), cutHead.end());
  const Case cases[] = {
      {"a failed CRC", flipped, 1, 1, 0, 0, true},
      {"a stream cut short", cut, 0, 0, 0, 100, false},
      {"bytes before the first page", prefixed, 0, 0, 4, 0, true},
      {"one pad byte at the end", padded, 0, 0, 0, 1, true},
      {"a cut page before the last one", cutBeforeLast, 1, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player::OggReport report = player::InspectOgg(c.bytes);
    EXPECT_EQ(report.damagedRuns, c.damagedRuns);
    EXPECT_EQ(report.sequenceGaps, c.sequenceGaps);
    EXPECT_EQ(report.leadingBytes, c.leading);
    EXPECT_EQ(report.trailingBytes, c.trailing);
    EXPECT_EQ(report.endMarked, c.endMarked);
    EXPECT_TRUE(report.Damaged(0));
  }
  // A RIFF wrapper may even out the stream with one zero byte; that is no damage there.
  EXPECT_FALSE(player::InspectOgg(padded).Damaged(1));
  EXPECT_EQ(player::LengthOfPages(padded), healthy.size());
  // Unwrapping keeps the pages behind a cut one.
  EXPECT_EQ(player::LengthOfPages(cutBeforeLast), cutBeforeLast.size());
}

std::string Summary(const player::OggReport& r) {
  std::string text = r.headerProblem + "|" + r.vendor;
  for (const std::string& comment : r.comments)
    text += "|" + comment;
  for (std::uint64_t value :
       {std::uint64_t(r.channels), std::uint64_t(r.rate), std::uint64_t(r.serial), r.pages,
        r.otherPages, r.audioPackets, std::uint64_t(r.lastGranule),
        std::uint64_t(r.beginningMarked), std::uint64_t(r.endMarked), r.streamBytes, r.damagedRuns,
        r.skippedBytes, r.leadingBytes, r.trailingBytes, std::uint64_t(r.trailingZero),
        r.sequenceGaps, r.packetHoles}) {
    text += "|" + std::to_string(value);
  }
  return text;
}

// info reads its input in pieces; where they begin and end must make no difference.
TEST(OggInspector, ReportsTheSameWhereverThePiecesEnd) {
  const Bytes healthy = EncodeTone({"TITLE=Pieces"});
  Bytes flipped = healthy;
  flipped[PageStart(healthy, 3) + 40] ^= 0x55;
  Bytes twoWithJunk = healthy;
  twoWithJunk.insert(twoWithJunk.end(), 3000, 'j');
  twoWithJunk.insert(twoWithJunk.end(), healthy.begin(), healthy.end());
  twoWithJunk.insert(twoWithJunk.end(), {'O', 'g', 'g', 'S', 0});
  const Bytes cut(healthy.begin(),
                  healthy.begin() + static_cast<std::ptrdiff_t>(PageStart(healthy, 4) + 100));
  for (const Bytes& bytes : {healthy, flipped, twoWithJunk, cut}) {
    const player::OggReport whole = player::InspectOgg(bytes);
    for (std::size_t pieceSize :
         {std::size_t{1}, std::size_t{5}, std::size_t{27}, std::size_t{4096}, std::size_t{65536}}) {
      SCOPED_TRACE(std::to_string(bytes.size()) + " bytes in pieces of " +
                   std::to_string(pieceSize));
      player::OggInspector inspector;
      for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        inspector.Feed(std::span(bytes).subspan(at, std::min(pieceSize, bytes.size() - at)));
      }
      EXPECT_EQ(inspector.EndOfPages(), player::LengthOfPages(bytes));
      EXPECT_EQ(Summary(inspector.Finish()), Summary(whole));
    }
  }
}

// Pages of one packet that never ends would have the stream state hold all of them: a hostile
// file of gigabytes held in memory. Past a bound the packet counts as damage and is dropped.
TEST(OggInspector, APacketThatNeverEndsIsDroppedAsDamage) {
  constexpr int kSegments = 255;
  std::vector<unsigned char> body(kSegments * 255, 0x5A);
  player::OggInspector inspector;
  std::vector<unsigned char> header(27 + kSegments, 255);
  for (int sequence = 0; sequence < 1100; ++sequence) {  // about 68 MiB
    std::memcpy(header.data(), "OggS", 4);
    header[4] = 0;
    header[5] = sequence == 0 ? 0x02 : 0x01;  // the beginning, then continued pages
    for (int i = 6; i < 14; ++i)
      header[static_cast<std::size_t>(i)] = 0xFF;  // no packet ends here
    const std::uint32_t fields[] = {77, static_cast<std::uint32_t>(sequence), 0};
    for (int field = 0; field < 3; ++field) {
      for (int i = 0; i < 4; ++i)
        header[static_cast<std::size_t>(14 + 4 * field + i)] =
            static_cast<unsigned char>(fields[field] >> (8 * i));
    }
    header[26] = kSegments;
    ogg_page page{header.data(), static_cast<long>(header.size()), body.data(),
                  static_cast<long>(body.size())};
    ogg_page_checksum_set(&page);
    inspector.Feed(header);
    inspector.Feed(body);
  }
  const player::OggReport report = inspector.Finish();
  EXPECT_EQ(report.pages, 1100u);
  EXPECT_EQ(report.damagedRuns, 0u);
  EXPECT_GE(report.packetHoles, 1u);
  EXPECT_TRUE(report.Damaged(0));
}

// A cover picture of about 48 MiB makes a comment header over 64 MiB, which the encoder writes
// and every reader takes; the limit on other packets does not apply to it.
TEST(OggInspector, TakesTheLargeCommentHeaderACoverPictureMakes) {
  const Bytes header = support::CommentHeaderPacket("tone", {"X=" + std::string(66u << 20, 'x')});
  const player::OggReport report = player::InspectOgg(EncodeTone({}, true, header));
  EXPECT_EQ(report.headerProblem, "");
  EXPECT_EQ(report.packetHoles, 0u);
  EXPECT_FALSE(report.Damaged(0));
}

TEST(OggInspector, TellsWhenItIsNoVorbisStream) {
  EXPECT_EQ(player::InspectOgg(Bytes(300, 0x41)).headerProblem, "no Ogg page found");
  Bytes damagedHeader = EncodeTone({});
  damagedHeader[PageStart(damagedHeader, 0) + 30] ^= 0xFF;  // the identification header's text
  EXPECT_NE(player::InspectOgg(damagedHeader).headerProblem, "");
}

TEST(RiffOggFile, ReadsTheWrapperAroundTheStream) {
  const Bytes ogg = EncodeTone({});
  Bytes fmt = playertest::FormatBody(0x674F, 2, 44100, 16, 22664);
  playertest::Put16(fmt, 8);
  playertest::Put32(fmt, 0x20010620);
  playertest::Put32(fmt, 0x20010615);
  Bytes fact;
  playertest::Put32(fact, kFrames);
  const Bytes file =
      playertest::WavBuilder()
          .chunk("fmt ", fmt)
          .chunk("fact", fact)
          .chunk("data", ogg)
          .chunk("LIST", playertest::InfoListBody({{"INAM", "Wrapped"}, {"IART", "Someone"}}))
          .build();
  std::optional<player::RiffOggFile> riff = player::ReadRiffOggFile(file);
  ASSERT_TRUE(riff);
  EXPECT_EQ(riff->channels, 2);
  EXPECT_EQ(riff->sampleRate, 44100u);
  EXPECT_EQ(riff->blockAlign, 22664);
  EXPECT_EQ(riff->factFrames, std::optional<std::uint32_t>(kFrames));
  EXPECT_EQ(riff->dataOffset, 66u);
  EXPECT_EQ(riff->dataDeclared, ogg.size());
  EXPECT_EQ(riff->infoTexts, (std::vector<std::pair<std::string, std::string>>{
                                 {"INAM", "Wrapped"}, {"IART", "Someone"}}));
  EXPECT_EQ(Bytes(file.begin() + 66, file.begin() + 66 + static_cast<std::ptrdiff_t>(ogg.size())),
            ogg);

  EXPECT_FALSE(player::ReadRiffOggFile(ogg));
  EXPECT_THROW(player::ReadRiffOggFile(playertest::SimpleWav(1, 2, 44100, 16, Bytes(8))),
               std::runtime_error);
}

// Pages of `count` logical streams side by side, each one page holding one packet of `head`.
Bytes ManyStreams(int count, const std::string& head) {
  Bytes bytes;
  for (int serial = 1; serial <= count; ++serial) {
    ogg_stream_state state;
    ogg_stream_init(&state, serial);
    Bytes packet(head.begin(), head.end());
    ogg_packet out{};
    out.packet = packet.data();
    out.bytes = static_cast<long>(packet.size());
    out.b_o_s = 1;
    ogg_stream_packetin(&state, &out);
    ogg_page page;
    while (ogg_stream_flush(&state, &page) != 0) {
      bytes.insert(bytes.end(), page.header, page.header + page.header_len);
      bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&state);
  }
  return bytes;
}

// The census names each stream's codec, in the order the streams began, and tells chained ones
// from multiplexed ones; a file that begins a stream on every page is listed only so far, and
// only the first streams' headers are read, so its memory stays bounded.
TEST(OggStreamCensus, NamesEachStreamAndStaysBounded) {
  const Bytes vorbis = EncodeTone({"TITLE=Tone"});
  Bytes chained = vorbis;
  const Bytes opus = ManyStreams(1, std::string("OpusHead\x01\x02\x38\x01\x80\xBB\0\0\0\0\0", 19));
  chained.insert(chained.end(), opus.begin(), opus.end());
  player::OggStreamCensus census;
  census.Feed(chained);
  const std::vector<player::LogicalStream> streams = census.Finish();
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].codec, "Vorbis");
  EXPECT_EQ(streams[0].serial, 4242u);
  EXPECT_EQ(streams[0].comments, std::vector<std::string>{"TITLE=Tone"});
  EXPECT_FALSE(streams[0].chained);
  EXPECT_NEAR(streams[0].DurationSeconds(), static_cast<double>(kFrames) / kRate, 1e-9);
  EXPECT_EQ(streams[1].codec, "Opus");
  EXPECT_TRUE(streams[1].chained) << "the Opus stream began after the Vorbis one ended";
  const std::vector<std::pair<std::string, std::string>> facts = {{"channels", "2"},
                                                                  {"input sample rate", "48000 Hz"},
                                                                  {"pre-skip", "312 samples"},
                                                                  {"output gain", "0.00 dB"}};
  EXPECT_EQ(streams[1].facts, facts);

  player::OggStreamCensus crowded;
  crowded.Feed(ManyStreams(5000, "not a codec"));
  const std::vector<player::LogicalStream> listed = crowded.Finish();
  ASSERT_EQ(listed.size(), 4096u);
  EXPECT_EQ(crowded.Unlisted(), 904u);
  EXPECT_EQ(listed[0].codec, "unknown");
  // None of them ends, so each began beside the others.
  EXPECT_FALSE(listed[1].chained);
  EXPECT_EQ(listed[63].codec, "unknown");
  EXPECT_EQ(listed[64].codec, "not read (too many streams)");
  EXPECT_TRUE(listed[64].facts.empty());
}

}  // namespace
