#include "inspection/ogg_inspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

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
  const Case cases[] = {
      {"a failed CRC", flipped, 1, 1, 0, 0, true},
      {"a stream cut short", cut, 0, 0, 0, 100, false},
      {"bytes before the first page", prefixed, 0, 0, 4, 0, true},
      {"one pad byte at the end", padded, 0, 0, 0, 1, true},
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

}  // namespace
