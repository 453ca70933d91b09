/*
 * Checks the reader that goes through an input once, in pieces, handing the wrapped stream to a
 * sink while it gathers a description of the RIFF file around it. The test helper Walk runs it
 * over an image in memory, as a file or as a pipe, and records what the sink got. The results are
 * compared with ReadRiffOggFile, which sees the same bytes whole. Further tests cover a sink that
 * stops early and files that must be refused.
 */
#include "inspection/inspected_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/byte_input.h"
#include "formats/input_error.h"
#include "player/wav_bytes.h"

namespace {

using playertest::Bytes;
using playertest::WavBuilder;

// Stands in for an Ogg stream: the reader only hands the bytes on. Longer than one piece.
Bytes StreamBytes(std::size_t size) {
  Bytes bytes(size);
  // The i / 251 term moves the pattern on by one every 251 bytes. Without it the bytes would
  // repeat every 256, and pieces swapped or delivered twice could go unnoticed.
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

Bytes OggFormat() {
  return playertest::FormatBody(0x674F, 2, 44100, 16, 22664);
}

Bytes Fact(std::uint32_t frames) {
  Bytes fact;
  playertest::Put32(fact, frames);
  return fact;
}

// The drop may not exceed the size, or the unsigned subtraction wraps round to a huge length.
Bytes Cut(Bytes bytes, std::size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

struct Read {
  player::WalkedFile walked;
  Bytes stream;  // what the sink was handed
  int pieces = 0;
};

// The default of -1 is never reached, as the count of pieces starts at 1 and only grows, so the
// sink then takes everything.
Read Walk(const Bytes& file, bool seekable, int stopAfter = -1) {
  player::MemoryByteInput input(file, seekable);
  player::OggFileReader reader(input);
  Read read;
  read.walked = reader.Walk([&](std::span<const std::uint8_t> piece) {
    // The piece is kept before the sink answers, so the one at which it says stop is part of the
    // recorded stream too.
    read.stream.insert(read.stream.end(), piece.begin(), piece.end());
    return ++read.pieces != stopAfter;
  });
  return read;
}

void ExpectSameDescription(const player::RiffOggFile& got, const player::RiffOggFile& whole) {
  // Ends only this helper, not the test that calls it. It keeps the loop below from indexing past
  // the shorter list.
  ASSERT_EQ(got.layout.chunks.size(), whole.layout.chunks.size());
  for (std::size_t i = 0; i < got.layout.chunks.size(); ++i) {
    SCOPED_TRACE("chunk " + std::to_string(i));
    EXPECT_EQ(got.layout.chunks[i].id, whole.layout.chunks[i].id);
    EXPECT_EQ(got.layout.chunks[i].bodyOffset, whole.layout.chunks[i].bodyOffset);
    EXPECT_EQ(got.layout.chunks[i].declaredSize, whole.layout.chunks[i].declaredSize);
    EXPECT_EQ(got.layout.chunks[i].availableSize, whole.layout.chunks[i].availableSize);
  }
  EXPECT_EQ(got.layout.riffSize, whole.layout.riffSize);
  EXPECT_EQ(got.layout.form, whole.layout.form);
  EXPECT_EQ(got.formatTag, whole.formatTag);
  EXPECT_EQ(got.channels, whole.channels);
  EXPECT_EQ(got.sampleRate, whole.sampleRate);
  EXPECT_EQ(got.blockAlign, whole.blockAlign);
  EXPECT_EQ(got.factFrames, whole.factFrames);
  EXPECT_EQ(got.dataOffset, whole.dataOffset);
  EXPECT_EQ(got.dataDeclared, whole.dataDeclared);
  EXPECT_EQ(got.dataAvailable, whole.dataAvailable);
  EXPECT_EQ(got.infoTexts, whole.infoTexts);
}

// Read in pieces, from a file or from a pipe, a RIFF file must describe itself exactly as it
// does held whole in memory, and the sink must get the data chunk's body and nothing else.
TEST(OggFileReader, ReadsARiffFileAsReadingItWholeDoes) {
  // The odd length gives the data chunk a pad byte, which belongs neither to the stream nor to the
  // next chunk.
  const Bytes stream = StreamBytes(200001);
  const Bytes list = playertest::InfoListBody({{"INAM", "Title"}, {"IART", "Artist"}});
  const Bytes usual = WavBuilder()
                          .chunk("fmt ", OggFormat())
                          .chunk("fact", Fact(88200))
                          .chunk("data", stream)
                          .chunk("LIST", list)
                          .build();
  struct Case {
    const char* name;
    Bytes file;
  };
  // The first cut takes off the LIST body, its 8-byte header, the pad byte and then 5000 bytes of
  // the data. The junk chunk declares 1 GiB and holds 10 bytes, which must be described and not
  // refused. With two data chunks the test does not say which one counts, only that both ways of
  // reading choose the same.
  const Case cases[] = {
      {"format, fact, odd data with its pad byte, LIST", usual},
      {"the data chunk cut short", Cut(usual, list.size() + 8 + 1 + 5000)},
      {"the LIST chunk cut short", Cut(usual, 3)},
      {"the pad byte missing at the end",
       WavBuilder().chunk("fmt ", OggFormat()).chunk("data", stream).build()},
      {"LIST before data, and a second data chunk", WavBuilder()
                                                        .chunk("LIST", list)
                                                        .chunk("fmt ", OggFormat())
                                                        .chunk("data", StreamBytes(1000))
                                                        .chunk("data", stream)
                                                        .build()},
      {"the format after the data",
       WavBuilder().chunk("data", stream).chunk("fmt ", OggFormat()).build()},
      {"bytes after the chunks that are no chunk",
       WavBuilder().chunk("fmt ", OggFormat()).chunk("data", stream).raw(Bytes(300, 0xFF)).build()},
      {"a chunk larger than the file says", WavBuilder()
                                                .chunk("fmt ", OggFormat())
                                                .chunk("data", stream)
                                                .chunkDeclaring("junk", 1u << 30, Bytes(10))
                                                .build()},
  };
  for (const Case& c : cases) {
    const std::optional<player::RiffOggFile> whole = player::ReadRiffOggFile(c.file);
    ASSERT_TRUE(whole) << c.name;
    // Uses the available size and not the declared one, which in the file with cut data would
    // reach past its end.
    const Bytes body(
        c.file.begin() + static_cast<std::ptrdiff_t>(whole->dataOffset),
        c.file.begin() + static_cast<std::ptrdiff_t>(whole->dataOffset + whole->dataAvailable));
    for (bool seekable : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (seekable ? ", from a file" : ", from a pipe"));
      const Read read = Walk(c.file, seekable);
      ASSERT_TRUE(read.walked.riff);
      ExpectSameDescription(*read.walked.riff, *whole);
      EXPECT_EQ(read.stream, body);
      // On a pipe the size is known only by having read to the end, so this also shows that
      // nothing after the data was left unread.
      EXPECT_EQ(read.walked.size, c.file.size());
    }
  }
}

TEST(OggFileReader, PassesOverTheRestOfTheStreamWhenTheSinkHasEnough) {
  // Must be longer than two pieces, or the plain input below would be finished before its sink
  // says stop.
  const Bytes stream = StreamBytes(300000);
  const Bytes riff = WavBuilder()
                         .chunk("fmt ", OggFormat())
                         .chunk("data", stream)
                         .chunk("LIST", playertest::InfoListBody({{"INAM", "After"}}))
                         .build();
  for (bool seekable : {true, false}) {
    SCOPED_TRACE(seekable ? "from a file" : "from a pipe");
    const Read wrapped = Walk(riff, seekable, 1);
    EXPECT_EQ(wrapped.pieces, 1);
    ASSERT_TRUE(wrapped.walked.riff);
    // The full length counts, although the sink took a single piece: the rest of the data has to
    // be passed over to reach the LIST chunk.
    EXPECT_EQ(wrapped.walked.riff->dataAvailable, stream.size());
    EXPECT_EQ(wrapped.walked.riff->infoTexts.size(), 1u) << "the chunks after the data were lost";
    EXPECT_EQ(wrapped.walked.size, riff.size());

    // An input of its own is read no further at all.
    const Read plain = Walk(stream, seekable, 2);
    // Without a RIFF head there is no description, and the input itself is the stream from its
    // first byte.
    EXPECT_FALSE(plain.walked.riff);
    EXPECT_EQ(plain.pieces, 2);
    EXPECT_LT(plain.stream.size(), stream.size());
    EXPECT_EQ(
        Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(plain.stream.size())),
        plain.stream);
  }
  // With a sink that never stops, a plain pipe is delivered whole, including the first bytes that
  // had to be looked at to tell it from a RIFF file. With no input at all the sink is not called.
  EXPECT_EQ(Walk(stream, false).stream, stream);
  EXPECT_EQ(Walk(Bytes(), false).pieces, 0);
}

// A WAV file of another kind is refused before a byte of its samples is read.
TEST(OggFileReader, RefusesAFileOfAnotherFormatBeforeItsData) {
  const Bytes pcm = playertest::SimpleWav(1, 2, 44100, 16, StreamBytes(100000));
  for (bool seekable : {true, false}) {
    player::MemoryByteInput input(pcm, seekable);
    player::OggFileReader reader(input);
    int pieces = 0;
    // The sink would accept every piece, so the count of 0 below shows that the refusal came from
    // the format and before any data was handed over.
    EXPECT_THROW(reader.Walk([&](std::span<const std::uint8_t>) { return ++pieces > 0; }),
                 player::InputError);
    EXPECT_EQ(pieces, 0);
  }
  // A format may also follow the data, as in a case further up, so its absence is certain only at
  // the end of the input. For that reason just the refusal is checked here, and not whether the
  // sink was called.
  const Bytes noFormat = WavBuilder().chunk("data", StreamBytes(10)).build();
  player::MemoryByteInput input(noFormat, true);
  player::OggFileReader reader(input);
  EXPECT_THROW(reader.Walk([](std::span<const std::uint8_t>) { return true; }), player::InputError);
}

}  // namespace
