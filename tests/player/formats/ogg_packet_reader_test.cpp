// The packets of an Ogg file's first logical stream, which every reader of header packets takes:
// whole across pages and pieces, the other streams of a multiplexed file passed over, a lost
// page said, and a limit on how much a damaged length may make it read.
#include "formats/ogg_packet_reader.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using player::OggPacket;
using player::OggPacketReader;
using Bytes = std::vector<std::uint8_t>;
using Pages = std::vector<Bytes>;

Bytes Filled(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

// Each packet starts a page of its own; one over 64 KiB spans pages.
Pages PagesOf(int serial, const std::vector<Bytes>& packets) {
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  Pages pages;
  ogg_page page;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(packets[i].data());
    packet.bytes = static_cast<long>(packets[i].size());
    packet.b_o_s = i == 0;
    packet.e_o_s = i + 1 == packets.size();
    packet.granulepos = static_cast<ogg_int64_t>(i);
    packet.packetno = static_cast<ogg_int64_t>(i);
    ogg_stream_packetin(&stream, &packet);
    while (ogg_stream_flush(&stream, &page) != 0) {
      Bytes bytes(page.header, page.header + page.header_len);
      bytes.insert(bytes.end(), page.body, page.body + page.body_len);
      pages.push_back(std::move(bytes));
    }
  }
  ogg_stream_clear(&stream);
  return pages;
}

// The pages of both streams taken in turn, as a multiplexed file holds them.
Bytes Interleaved(const Pages& first, const Pages& second) {
  Bytes file;
  for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
    if (i < first.size())
      file.insert(file.end(), first[i].begin(), first[i].end());
    if (i < second.size())
      file.insert(file.end(), second[i].begin(), second[i].end());
  }
  return file;
}

struct Read {
  Bytes bytes;
  std::uint64_t number;
  bool beginsStream;
  bool afterHole;
  bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* out) {
  *out << "{" << read.bytes.size() << " bytes, #" << read.number
       << (read.beginsStream ? " bos" : "") << (read.afterHole ? " after hole" : "") << "}";
}

Read Copy(const OggPacket& packet) {
  return {Bytes(packet.bytes.begin(), packet.bytes.end()), packet.number, packet.beginsStream,
          packet.afterHole};
}

// Every packet the reader gives, pulled through a source that hands out `piece` bytes a call.
std::vector<Read> PullAll(const Bytes& file, std::size_t piece) {
  OggPacketReader reader;
  std::size_t at = 0;
  const OggPacketReader::Source source = [&](std::uint8_t* buffer, std::size_t length) {
    const std::size_t count = std::min({length, piece, file.size() - at});
    std::memcpy(buffer, file.data() + at, count);
    at += count;
    return count;
  };
  std::vector<Read> reads;
  while (std::optional<OggPacket> packet = reader.NextFrom(source, UINT64_MAX))
    reads.push_back(Copy(*packet));
  EXPECT_EQ(reader.fed(), file.size());
  return reads;
}

std::vector<Read> FedAll(const Bytes& file) {
  OggPacketReader reader;
  reader.Feed(file);
  std::vector<Read> reads;
  while (std::optional<OggPacket> packet = reader.Next())
    reads.push_back(Copy(*packet));
  return reads;
}

const std::vector<Bytes> kPackets = {Filled(30, 1), Filled(200000, 2), Filled(5, 3)};

TEST(OggPacketReader, GivesTheFirstStreamsPacketsWholeWhateverTheFeeding) {
  const Bytes file =
      Interleaved(PagesOf(11, kPackets), PagesOf(22, {Filled(9000, 9), Filled(4, 8)}));
  const std::vector<Read> expected = {{kPackets[0], 0, true, false},
                                      {kPackets[1], 1, false, false},
                                      {kPackets[2], 2, false, false}};
  EXPECT_EQ(FedAll(file), expected);
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, file.size()}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(PullAll(file, piece), expected);
  }
}

TEST(OggPacketReader, SaysWhereAPageOfTheStreamWasLost) {
  Pages pages = PagesOf(11, kPackets);
  ASSERT_GE(pages.size(), 5u) << "the second packet must span several pages";
  pages.erase(pages.begin() + 2);
  Bytes file;
  for (const Bytes& page : pages)
    file.insert(file.end(), page.begin(), page.end());
  // The rest of the cut packet goes; the next whole one comes with the hole said.
  EXPECT_EQ(PullAll(file, 1000),
            (std::vector<Read>{{kPackets[0], 0, true, false}, {kPackets[2], 1, false, true}}));
}

TEST(OggPacketReader, ReadsNoFurtherThanItsLimitForAPacketThatNeverEnds) {
  const Bytes file = Interleaved(PagesOf(11, kPackets), {});
  OggPacketReader reader;
  std::size_t asked = 0;
  const OggPacketReader::Source source = [&](std::uint8_t* buffer, std::size_t length) {
    const std::size_t count = std::min(length, file.size() - asked);
    std::memcpy(buffer, file.data() + asked, count);
    asked += count;
    return count;
  };
  ASSERT_TRUE(reader.NextFrom(source, 5000));
  EXPECT_FALSE(reader.NextFrom(source, 5000));
  EXPECT_EQ(asked, 5000u);
  EXPECT_EQ(reader.fed(), 5000u);
}

// A decoder goes on from the page after the headers, whatever else their last page holds, and
// nothing of the pages after it is taken for lost.
TEST(OggPacketReader, SkipsToTheNextPage) {
  const std::vector<Bytes> packets = {Filled(30, 1), Filled(40, 2), Filled(50, 3),
                                      Filled(200000, 4), Filled(5, 5)};
  ogg_stream_state stream;
  ogg_stream_init(&stream, 11);
  Bytes file;
  // The second and third packets share a page; each of the others starts one.
  for (std::size_t i = 0; i < packets.size(); ++i) {
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(packets[i].data());
    packet.bytes = static_cast<long>(packets[i].size());
    packet.b_o_s = i == 0;
    packet.e_o_s = i + 1 == packets.size();
    packet.granulepos = static_cast<ogg_int64_t>(100 + i);
    packet.packetno = static_cast<ogg_int64_t>(i);
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    while (i != 1 && ogg_stream_flush(&stream, &page) != 0) {
      file.insert(file.end(), page.header, page.header + page.header_len);
      file.insert(file.end(), page.body, page.body + page.body_len);
    }
  }
  ogg_stream_clear(&stream);

  OggPacketReader reader;
  reader.Feed(file);
  for (std::uint64_t i = 0; i < 2; ++i) {
    std::optional<OggPacket> packet = reader.Next();
    ASSERT_TRUE(packet);
    EXPECT_EQ(Copy(*packet), (Read{packets[i], i, i == 0, false}));
  }
  reader.SkipToNextPage();
  std::optional<OggPacket> packet = reader.Next();
  ASSERT_TRUE(packet);
  EXPECT_EQ(Copy(*packet), (Read{packets[3], 2, false, false}));
  EXPECT_FALSE(packet->endsStream);
  EXPECT_EQ(packet->granulePosition, 103);
  packet = reader.Next();
  ASSERT_TRUE(packet);
  EXPECT_EQ(Copy(*packet), (Read{packets[4], 3, false, false}));
  EXPECT_TRUE(packet->endsStream);
  EXPECT_EQ(packet->granulePosition, 104);
  EXPECT_FALSE(reader.Next());
}

}  // namespace
