// The one chunk walk every RIFF reader of the program goes through: what it meets after each
// header, where, and the pad byte after an odd body, from a file and from a pipe alike.
#include "formats/riff_walker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the bytes of one chunk: the four id characters, the body's size as 32 bits with the
// lowest byte first, the body, and a zero byte after an odd body. The size doesn't count that last
// byte, so a body of three bytes declares 3 but the chunk takes 4 + 4 + 3 + 1 = 12 bytes.
Bytes Chunk(const std::string& id, const Bytes& body) {
  Bytes bytes(id.begin(), id.end());
  const auto size = static_cast<std::uint32_t>(body.size());
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(size >> shift));
  bytes.insert(bytes.end(), body.begin(), body.end());
  if (body.size() % 2 != 0)
    bytes.push_back(0);
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The walk fills the same header again on each step, so what it met has to be copied out to be
// compared afterwards.
struct Seen {
  std::string id;
  std::uint32_t size;
  std::uint64_t start;
};

TEST(RiffWalker, MeetsEachChunkThenWhatEndsTheWalk) {
  const Bytes odd = Chunk("fmt ", {1, 2, 3});  // a pad byte follows its body
  const Bytes list = Chunk("LIST", {'I', 'N', 'F', 'O'});
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Seen> chunks;
    player::ChunkStep last;
    std::uint64_t lastStart;
  } cases[] = {
      {"two chunks",
       Join({odd, list}),
       {{"fmt ", 3, 0}, {"LIST", 4, 12}},
       player::ChunkStep::End,
       24},
      {"nothing", {}, {}, player::ChunkStep::End, 0},
      {"a cut header",
       Join({odd, {'d', 'a', 't'}}),
       {{"fmt ", 3, 0}},
       player::ChunkStep::CutShort,
       12},
      {"no header", Join({odd, Bytes(8, 0x01)}), {{"fmt ", 3, 0}}, player::ChunkStep::NoChunk, 12},
  };
  for (const Case& c : cases) {
    for (bool seekable : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (seekable ? ", a file" : ", a pipe"));
      player::MemoryByteInput input(c.bytes, seekable);
      player::RiffWalker walker(input);
      player::ChunkHeader chunk;
      std::vector<Seen> seen;
      player::ChunkStep step;
      // Next leaves the input at the chunk's body, and the loop must pass the padded body itself
      // before it asks again. Skipping only the declared 3 bytes of the odd chunk would put the
      // next header one byte early, at 11 instead of 12.
      while ((step = walker.Next(chunk)) == player::ChunkStep::Chunk) {
        seen.push_back({chunk.id, chunk.size, chunk.start});
        EXPECT_EQ(walker.position(), chunk.body());
        ASSERT_TRUE(walker.SkipExact(chunk.padded()));
      }
      ASSERT_EQ(seen.size(), c.chunks.size());
      for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].id, c.chunks[i].id);
        EXPECT_EQ(seen[i].size, c.chunks[i].size);
        EXPECT_EQ(seen[i].start, c.chunks[i].start);
      }
      EXPECT_EQ(step, c.last);
      // The start is also set when no chunk was met: it is where the next header would have begun.
      // For the cut header that is 12, not 15, the end of its three stray bytes.
      EXPECT_EQ(chunk.start, c.lastStart);
    }
  }
}

TEST(RiffWalker, CountsFromWhereTheInputAlreadyIs) {
  // The first twelve bytes are read before the walker exists, and its second argument tells it so.
  // The chunk then starts at 12, its body at 20, and its two bytes end at 22.
  player::MemoryByteInput input(Join({Bytes(12, 0), Chunk("data", {9, 9})}), false);
  Bytes head(12);
  ASSERT_EQ(input.Read(head.data(), head.size()), 12u);
  player::RiffWalker walker(input, 12);
  player::ChunkHeader chunk;
  ASSERT_EQ(walker.Next(chunk), player::ChunkStep::Chunk);
  EXPECT_EQ(chunk.start, 12u);
  EXPECT_EQ(chunk.body(), 20u);
  // A body cut short is passed over as far as it goes.
  EXPECT_EQ(walker.Skip(10), 2u);
  EXPECT_EQ(walker.position(), 22u);
}

}  // namespace
