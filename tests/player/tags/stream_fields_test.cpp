#include "tags/stream_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comment_header_rewrite.h"
#include "player/vorbis_tone.h"
#include "player/wav_bytes.h"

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

// The RIFF WAVE wrapper of a stream, as the RIFF-wrapped class writes it, with a chunk after the
// data that the rewrite carries over.
Bytes Wrapped(const Bytes& ogg) {
  Bytes data = ogg;
  if (data.size() & 1)
    data.push_back(0);
  Bytes fact;
  playertest::Put32(fact, playertest::kToneFrames);
  return playertest::WavBuilder()
      .chunk("fmt ", playertest::FormatBody(0x674F, 2, 44100, 16))
      .chunk("fact", fact)
      .chunk("data", data)
      .chunk("LIST", playertest::InfoListBody({{"INAM", "Tone"}}))
      .build();
}

// The file rewrite goes page by page; whether it writes over the file it reads or into another,
// its result must be the whole-stream rewrite's, byte for byte, for a plain stream and for one in
// a RIFF WAVE wrapper alike. The large field makes the header pages grow by many pages, so over
// the same file the audio, and the chunk after it, have to wait for the reader.
TEST(StreamFields, WritesWhatTheWholeStreamRewriteMakes) {
  const Bytes ogg = playertest::EncodeTone({"title=Tone"});
  for (bool riff : {false, true}) {
    const Bytes original = riff ? Wrapped(ogg) : ogg;
    for (std::size_t size : {std::size_t{20}, std::size_t{21}, std::size_t{300000}}) {
      for (bool sameFile : {true, false}) {
        SCOPED_TRACE(testing::Message() << (riff ? "RIFF, " : "") << size
                                        << (sameFile ? " in place" : " into another"));
        const player::CommentFields fields{{"ARTIST", "B"}, {"X", std::string(size, 'x')}};
        // The run's pictures come as a list of their own, after the track's fields.
        const player::CommentFields more{{"Y", std::string(size, 'y')}};
        player::CommentFields all = fields;
        all.insert(all.end(), more.begin(), more.end());
        player::File encoded = ScratchHolding(original);
        player::File other = player::File::Scratch();
        player::File& output = sameFile ? encoded : other;
        player::WriteWithAddedFields(encoded, output, fields, more, riff);
        EXPECT_EQ(ReadAll(output), riff ? player::AddRiffStreamComments(original, all)
                                        : player::AddStreamComments(original, all));
      }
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
  const Bytes wrapped = Wrapped(original);
  const struct {
    const char* name;
    Bytes bytes;
    bool riff;
  } cases[] = {
      {"empty", {}, false},
      {"last page cut", cut, false},
      {"bytes after the pages", trailing, false},
      {"a second logical stream", twoStreams, false},
      {"headers only in part", Bytes(original.begin(), original.begin() + 58), false},
      {"no RIFF WAVE file", original, true},
      {"RIFF data cut short", Bytes(wrapped.begin(), wrapped.end() - 200), true},
      {"RIFF head only", Bytes(wrapped.begin(), wrapped.begin() + 30), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player::File encoded = ScratchHolding(c.bytes);
    EXPECT_THROW(player::WriteWithAddedFields(encoded, encoded, {{"A", "B"}}, {}, c.riff),
                 player::RewriteError);
  }
}

}  // namespace
