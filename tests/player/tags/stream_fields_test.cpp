#include "tags/stream_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comment_header_rewrite.h"
#include "player/vorbis_tone.h"

namespace {

using playertest::Bytes;

player::File ScratchHolding(const Bytes& bytes) {
  player::File file = player::File::Scratch();
  file.WriteAll(bytes.data(), bytes.size());
  return file;
}

Bytes ReadAll(player::File& file) {
  Bytes bytes(file.Size().value_or(0));
  file.Seek(0, player::SeekOrigin::Begin);
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return bytes;
}

// The file rewrite goes page by page; whether it writes over the file it reads or into another,
// its result must be the whole-stream rewrite's, byte for byte. The large field makes the header
// pages grow by many pages, so over the same file the audio has to wait for the reader.
TEST(StreamFields, WritesWhatTheWholeStreamRewriteMakes) {
  const Bytes original = playertest::EncodeTone({"title=Tone"});
  for (std::size_t size : {std::size_t{20}, std::size_t{300000}}) {
    for (bool sameFile : {true, false}) {
      SCOPED_TRACE(testing::Message() << size << (sameFile ? " in place" : " into another"));
      const player::CommentFields fields{{"ARTIST", "B"}, {"X", std::string(size, 'x')}};
      // The run's pictures come as a list of their own, after the track's fields.
      const player::CommentFields more{{"Y", std::string(size, 'y')}};
      player::CommentFields all = fields;
      all.insert(all.end(), more.begin(), more.end());
      player::File encoded = ScratchHolding(original);
      player::File other = player::File::Scratch();
      player::File& output = sameFile ? encoded : other;
      player::WriteWithAddedFields(encoded, output, fields, more, false);
      EXPECT_EQ(ReadAll(output), player::AddStreamComments(original, all));
    }
  }
}

TEST(StreamFields, RefusesAStreamItCannotPage) {
  const Bytes original = playertest::EncodeTone({"title=Tone"});
  Bytes cut(original.begin(), original.end() - 100);
  Bytes trailing = original;
  trailing.insert(trailing.end(), {'n', 'o', 't', ' ', 'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0,
                                   0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0});
  Bytes twoStreams = original;
  twoStreams.insert(twoStreams.end(), original.begin(), original.end());
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"last page cut", cut},
      {"bytes after the pages", trailing},
      {"a second logical stream", twoStreams},
      {"headers only in part", Bytes(original.begin(), original.begin() + 58)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player::File encoded = ScratchHolding(c.bytes);
    EXPECT_THROW(player::WriteWithAddedFields(encoded, encoded, {{"A", "B"}}, {}, false),
                 player::RewriteError);
  }
}

}  // namespace
