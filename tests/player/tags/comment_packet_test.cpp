/*
 * Builds a Vorbis comment packet from a vendor text and a list of comments, parses it back and
 * expects both unchanged. The second test damages one good packet in several ways and expects the
 * parser to return nothing for each.
 */
#include "comment_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/wav_bytes.h"

namespace {

using playertest::Bytes;

TEST(CommentPacket, ReadsBackWhatItBuilds) {
  const player::CommentPacket packet{"Xiph.Org libVorbis I 20200704",
                                     {"title=T", "ARTIST=A", "ARTIST=B", "", "X=a=b"}};
  const Bytes bytes = player::BuildCommentPacket(packet);
  // Header mark 7, vendor length 4, vendor 29, count 4, five lengths of 4, texts 28 and framing
  // byte 1 make 93 bytes; the empty text still costs its length.
  EXPECT_EQ(bytes.size(), 7 + 4 + packet.vendor.size() + 4 + 5 * 4 + 7 + 8 + 8 + 0 + 5 + 1);
  const auto parsed = player::ParseCommentPacket(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->vendor, packet.vendor);
  EXPECT_EQ(parsed->comments, packet.comments);
  // A text without '=' has no field to become.
  EXPECT_EQ(
      player::FieldsOfComments(parsed->comments),
      (player::CommentFields{{"title", "T"}, {"ARTIST", "A"}, {"ARTIST", "B"}, {"X", "a=b"}}));
}

TEST(CommentPacket, RefusesWhatIsNoWholeHeader) {
  const Bytes good = player::BuildCommentPacket({"vendor", {"A=1", "B=2"}});
  Bytes wrongMagic = good;
  wrongMagic[0] = 1;
  Bytes noFraming = good;
  noFraming.pop_back();
  noFraming.push_back(0);
  Bytes hugeCount = good;
  // Offset 17 follows the six bytes of "vendor"; the count goes from 2 to 255.
  hugeCount[7 + 4 + 6] = 0xFF;  // the field count's low byte
  Bytes hugeVendor = good;
  hugeVendor[7 + 3] = 0x7F;  // the vendor length's high byte
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"another header", wrongMagic},
      {"no framing bit", noFraming},
      {"more fields than bytes", hugeCount},
      {"a vendor past the end", hugeVendor},
      {"cut before the framing bit", Bytes(good.begin(), good.end() - 1)},
      {"cut inside a field", Bytes(good.begin(), good.end() - 3)},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(player::ParseCommentPacket(c.bytes)) << c.what;
}

}  // namespace
