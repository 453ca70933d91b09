/*
 * Checks the WAV header parser, and the PCM input made from its layout, against WAV images put
 * together in memory. Most tests run through a table of cases, wrap each image in a
 * MemoryByteInput that can seek like a file or only run forward like a pipe, and parse it. Some go
 * on through OpenMemory to the finished PcmInput and check its samples, length, warning and tags;
 * others stop at ParseWavHeader and look at the layout or at the raw input. Parsing leaves that
 * input at the first sample byte, which is what the later reading builds on.
 */
#include "inputs/wav_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/input_error.h"
#include "inputs/pcm_input.h"
#include "player/wav_bytes.h"
#include "system/text_charset.h"

namespace {

using playertest::Bytes;
using playertest::ExtensibleBody;
using playertest::FormatBody;
using playertest::InfoListBody;
using playertest::SimpleWav;
using playertest::WavBuilder;

// The value of a byte follows from its position, 1, 8, 15 and so on modulo 256, and repeats only
// after 256 bytes, so a lost, doubled or shifted byte shows in a comparison. A shorter result is
// the beginning of a longer one, which lets Counting(48) stand for the whole frames of
// Counting(50).
Bytes Counting(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

// The first body comes in by value and is the one extended, so the caller's own bytes stay as they
// were.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Everything an input delivers, asking in pieces of `piece` bytes.
Bytes ReadAll(player::PcmInput& input, std::size_t piece = 4096) {
  Bytes all;
  Bytes buffer(piece);
  // The first Read that returns 0 counts as the end. A short Read is fine, since only the bytes it
  // reported are taken from the buffer, not the whole piece.
  while (std::size_t got = input.Read(buffer.data(), buffer.size())) {
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return all;
}

// Takes the same path for a file and for a pipe. An InputError from the parser passes straight
// through to the test, and the unique_ptr frees the input on the way.
std::unique_ptr<player::PcmInput> OpenMemory(const Bytes& file, bool seekable) {
  auto input = std::make_unique<player::MemoryByteInput>(file, seekable);
  // The header has to be parsed while the pointer is still held here; the move in the next
  // statement leaves it null.
  player::WavLayout layout = player::ParseWavHeader(*input);
  return player::MakeWavInput(std::move(input), std::move(layout));
}

struct GoodCase {
  const char* name;
  Bytes file;
  bool seekable;
  // For an extensible format this is the tag of its subformat, 1 or 3, and not the outer 0xFFFE.
  std::uint16_t tag;
  std::uint16_t channels;
  // The size of the stored sample, not its valid bits: the case of 24 valid bits in 32 expects 32.
  std::uint16_t bits;
  Bytes samples;  // what the input must deliver, exactly
};

std::vector<GoodCase> GoodCases() {
  // 48 bytes are a whole number of frames for the frame sizes of 1, 4, 6 and 8 bytes among the
  // cases, so all of them must come back. Counting(50) in 4-byte frames makes 12 frames and 2
  // bytes over, and only 48 bytes are expected.
  const Bytes pcm = Counting(48);
  // A declared data length of 0 has two meanings here. With a RIFF length of 0 as well, on a pipe,
  // the samples run to the end of the input; in a file whose RIFF length was filled in, there are
  // no samples. A data length of 0xFFFFFFFF stands for an open length whether the RIFF length is
  // open too or not.
  return {
      {"16-bit stereo", SimpleWav(1, 2, 44100, 16, pcm), true, 1, 2, 16, pcm},
      {"8-bit mono from a pipe", SimpleWav(1, 1, 8000, 8, pcm), false, 1, 1, 8, pcm},
      {"24-bit stereo", SimpleWav(1, 2, 48000, 24, pcm), true, 1, 2, 24, pcm},
      {"32-bit integer", SimpleWav(1, 2, 48000, 32, pcm), true, 1, 2, 32, pcm},
      {"32-bit float", SimpleWav(3, 1, 96000, 32, pcm), true, 3, 1, 32, pcm},
      {"extensible 24 valid bits in 32",
       WavBuilder().chunk("fmt ", ExtensibleBody(1, 2, 44100, 32, 24)).chunk("data", pcm).build(),
       true, 1, 2, 32, pcm},
      {"extensible float",
       WavBuilder().chunk("fmt ", ExtensibleBody(3, 2, 44100, 32, 32)).chunk("data", pcm).build(),
       false, 3, 2, 32, pcm},
      // Handed over as it is, for the encoder to refuse in its own words.
      {"12-bit PCM", SimpleWav(1, 2, 44100, 12, pcm), true, 1, 2, 12, pcm},
      {"no channels",
       WavBuilder().chunk("fmt ", FormatBody(1, 0, 44100, 16)).chunk("data", {}).build(),
       true,
       1,
       0,
       16,
       {}},
      {"odd chunk with its pad byte before the format",
       WavBuilder()
           .chunk("junk", Counting(3))
           .chunk("fmt ", FormatBody(1, 2, 44100, 16))
           .chunk("data", pcm)
           .build(),
       false, 1, 2, 16, pcm},
      {"odd data chunk then more chunks",
       WavBuilder()
           .chunk("fmt ", FormatBody(1, 1, 8000, 8))
           .chunk("data", Counting(5))
           .chunk("LIST", InfoListBody({{"INAM", "x"}}))
           .build(),
       true, 1, 1, 8, Counting(5)},
      {"a part frame at the end of the data is no sample",
       WavBuilder().chunk("fmt ", FormatBody(1, 2, 44100, 16)).chunk("data", Counting(50)).build(),
       true, 1, 2, 16, Counting(48)},
      {"open length runs to the end of a pipe",
       WavBuilder()
           .chunk("fmt ", FormatBody(1, 2, 44100, 16))
           .chunkDeclaring("data", 0xFFFFFFFF, Counting(50), false)
           .build(0xFFFFFFFF),
       false, 1, 2, 16, Counting(48)},
      {"open length runs to the end of a file",
       WavBuilder()
           .chunk("fmt ", FormatBody(1, 2, 44100, 16))
           .chunkDeclaring("data", 0xFFFFFFFF, pcm, false)
           .build(),
       true, 1, 2, 16, pcm},
      {"zero lengths left by a streaming writer",
       WavBuilder()
           .chunk("fmt ", FormatBody(1, 2, 44100, 16))
           .chunkDeclaring("data", 0, pcm, false)
           .build(0),
       false, 1, 2, 16, pcm},
      {"zero data length in a finished file means no samples",
       WavBuilder()
           .chunk("fmt ", FormatBody(1, 2, 44100, 16))
           .chunkDeclaring("data", 0, {}, false)
           .chunk("LIST", InfoListBody({}))
           .build(),
       true,
       1,
       2,
       16,
       {}},
  };
}

TEST(WavParser, ReadsTheFormatAndExactlyTheSamples) {
  for (const GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<player::PcmInput> input;
    // A throw would leave the pointer null for the lines below, so this has to be an ASSERT. It
    // ends the whole test, and the cases after the failing one are not run.
    ASSERT_NO_THROW(input = OpenMemory(c.file, c.seekable));
    EXPECT_EQ(input->format().formatTag, c.tag);
    EXPECT_EQ(input->format().channels, c.channels);
    EXPECT_EQ(input->format().bitsPerSample, c.bits);
    // Asking for a size that is no whole number of frames must still give whole frames.
    EXPECT_EQ(ReadAll(*input, 13), c.samples);
    Bytes after(16);
    // The end must be lasting: ReadAll has already seen one 0, and asking again may not bring up
    // leftover bytes such as a part frame or the chunks behind the data.
    EXPECT_EQ(input->Read(after.data(), after.size()), 0u);
  }
}

// Both inputs are pipes, so the length cannot come from the size of a file. The declared 48 bytes
// are reported as they are, while 0xFFFFFFFF must give no length instead of a huge one.
TEST(WavParser, KnowsTheLengthOnlyWhenTheHeaderGivesIt) {
  const Bytes pcm = Counting(48);
  auto declared = OpenMemory(SimpleWav(1, 2, 44100, 16, pcm), false);
  EXPECT_EQ(declared->totalBytes(), std::optional<std::uint64_t>(48));
  auto open = OpenMemory(WavBuilder()
                             .chunk("fmt ", FormatBody(1, 2, 44100, 16))
                             .chunkDeclaring("data", 0xFFFFFFFF, pcm, false)
                             .build(0xFFFFFFFF),
                         false);
  EXPECT_EQ(open->totalBytes(), std::nullopt);
}

TEST(WavParser, FormatsTheEncoderCannotTakeAsTheyAreNeedDecoding) {
  struct Case {
    const char* name;
    Bytes format;
    bool needsDecoding;
  };
  // An extensible format is judged by its subformat and sample size, like the plain 64-bit float
  // above it. An odd PCM size such as 20 bits is not marked for decoding.
  const Case cases[] = {
      {"64-bit float", FormatBody(3, 2, 44100, 64), true},
      {"IMA ADPCM", FormatBody(0x11, 2, 44100, 4, 2048), true},
      {"A-law", FormatBody(6, 1, 8000, 8), true},
      {"extensible 64-bit float", ExtensibleBody(3, 2, 44100, 64, 64), true},
      {"20-bit PCM stays with the encoder", FormatBody(1, 2, 44100, 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player::MemoryByteInput input(
        WavBuilder().chunk("fmt ", c.format).chunk("data", Counting(64)).build(), true);
    // Only the header is parsed and no sample is decoded, so the same 64 counting bytes can serve
    // as the data of every format, even where they make no full block of 2048.
    EXPECT_EQ(player::ParseWavHeader(input).needsDecoding, c.needsDecoding);
  }
}

TEST(WavParser, RefusesDamagedFilesWithAReason) {
  struct Case {
    const char* name;
    Bytes file;
    bool seekable;
    const char* reason;
  };
  Bytes ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0};
  Bytes avi = WavBuilder().chunk("avih", Counting(8)).build();
  // Bytes 8 to 11 hold the form type, after "RIFF" and the 4-byte length. Overwriting them in
  // place keeps every length right, so the form is the only thing left to refuse.
  std::memcpy(avi.data() + 8, "AVI ", 4);
  const Bytes fmt = FormatBody(1, 2, 44100, 16);
  // The bad chunk has a matching length, 4 bytes declared and 4 present, so it can be refused only
  // for the bytes of its id. It starts at byte 36: 12 bytes of RIFF head, 8 of chunk header and 16
  // of format.
  Bytes garbage =
      WavBuilder().chunk("fmt ", fmt).raw({0x01, 0xFF, 0x00, 0x80, 4, 0, 0, 0, 1, 2, 3, 4}).build();
  // The reasons are parts of the messages that users get. An overlong chunk is reported with its
  // offset on a file and without it on a pipe. In the block align case, 2 channels of 16 bits need
  // 4 bytes, so 3 cannot fit.
  const Case cases[] = {
      {"an Ogg file", ogg, true, "not a WAV file"},
      {"an empty file", {}, true, "not a WAV file"},
      {"a RIFF file of another form", avi, true, "not a WAVE file"},
      {"only a RIFF head", WavBuilder().build(), true, "no fmt chunk"},
      {"no data chunk", WavBuilder().chunk("fmt ", fmt).build(), true, "no data chunk"},
      {"data before the format", WavBuilder().chunk("data", Counting(8)).chunk("fmt ", fmt).build(),
       true, "sample data comes before the format"},
      {"a short format chunk",
       WavBuilder().chunk("fmt ", Counting(14)).chunk("data", Counting(8)).build(), true,
       "fmt chunk is too short"},
      {"a short extensible format",
       WavBuilder()
           .chunk("fmt ", Concat(FormatBody(0xFFFE, 2, 44100, 16), {0, 0}))
           .chunk("data", Counting(8))
           .build(),
       true, "extensible format is too short"},
      {"an unknown extensible subformat",
       WavBuilder()
           .chunk("fmt ", ExtensibleBody(1, 2, 44100, 16, 16, false))
           .chunk("data", Counting(8))
           .build(),
       true, "extensible subformat"},
      {"a block align that does not fit",
       WavBuilder()
           .chunk("fmt ", FormatBody(1, 2, 44100, 16, 3))
           .chunk("data", Counting(9))
           .build(),
       true, "block align 3 does not fit 2 channels of 16 bits"},
      {"a chunk longer than the file",
       WavBuilder().chunk("fmt ", fmt).chunkDeclaring("LIST", 500, Counting(20)).build(), true,
       "the 'LIST' chunk at byte 36 runs past the end of the file"},
      {"a chunk longer than the pipe",
       WavBuilder().chunk("fmt ", fmt).chunkDeclaring("junk", 500, Counting(20)).build(), false,
       "the 'junk' chunk runs past the end of the input"},
      {"garbage where a chunk should start", garbage, true, "no chunk header at byte 36"},
      {"a file ending inside a chunk header",
       WavBuilder().chunk("fmt ", fmt).raw({'d', 'a', 't'}).build(), false,
       "ends inside a chunk header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player::MemoryByteInput input(c.file, c.seekable);
    try {
      player::ParseWavHeader(input);
      // Reached only when the parser returns normally. An exception of another type is not caught
      // below and fails the test through the framework.
      ADD_FAILURE() << "accepted";
    } catch (const player::InputError& error) {
      // Looks for the reason anywhere in the message, so the text around it may change without
      // breaking the test.
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

// A WAV cut inside its samples (`head -c` of a file) still holds music: the whole frames that
// are there are read, on a file as on a pipe, and the warning says how many the header declared.
TEST(WavParser, ACutDataChunkIsReadAsFarAsItGoesAndWarned) {
  struct Case {
    const char* name;
    Bytes file;
    bool seekable;
    std::size_t frames;
    std::optional<std::string> warning;
  };
  // 1000 declared bytes are 250 frames of 4 bytes. The 102 that are there make 25 frames, and the
  // 2 bytes over must not be delivered.
  const Bytes cut = WavBuilder()
                        .chunk("fmt ", FormatBody(1, 2, 44100, 16))
                        .chunkDeclaring("data", 1000, Counting(102))
                        .build();
  // Holds the same 25 frames, but declares just those, so the warning must depend on the declared
  // length and not on the number of frames read.
  const Bytes whole =
      WavBuilder().chunk("fmt ", FormatBody(1, 2, 44100, 16)).chunk("data", Counting(100)).build();
  const std::string expected =
      "the input is cut short: its WAV header declares 250 sample frames, it holds 25; the "
      "output holds those";
  const Case cases[] = {
      {"a cut file", cut, true, 25, expected},
      {"a cut pipe", cut, false, 25, expected},
      {"a whole file", whole, true, 25, std::nullopt},
      {"a whole pipe", whole, false, 25, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = OpenMemory(c.file, c.seekable);
    Bytes buffer(4096);
    std::size_t total = 0;
    while (std::size_t got = input->Read(buffer.data(), 64))
      total += got;
    EXPECT_EQ(total, c.frames * 4);
    EXPECT_EQ(input->Read(buffer.data(), buffer.size()), 0u);
    // Asked for only after the input is read to its end, since a pipe cannot tell earlier how many
    // frames it holds.
    EXPECT_EQ(input->warning(), c.warning);
    if (c.seekable) {
      // A pipe cannot go back, so only files are rewound. The second pass must stop at the same
      // whole frames as the first, and the buffer has room for all 100 bytes in one Read.
      ASSERT_TRUE(input->Rewind());
      EXPECT_EQ(input->Read(buffer.data(), buffer.size()), c.frames * 4);
    }
  }
}

// A WAV names no character set, so the parser hands an INFO text that is not UTF-8 ("caf" and
// 0xE9) over as it is; the tag reading decides what its bytes mean.
constexpr const char* kNonUtf8CommentRead = "caf\xE9";

// A LIST chunk too large to hold whole (here for a text of 1.5 MiB beside the title) is read one
// text at a time, so a pipe, which cannot come back to it, still gives its short texts.
TEST(WavParser, KeepsTheShortTextsOfALargeInfoList) {
  // The long text, 3 << 19 or 1572864 bytes, stands between the two short ones. Finding the artist
  // therefore shows that the parser passed over it by exactly its length.
  const Bytes list =
      InfoListBody({{"INAM", "Title"}, {"IKEY", std::string(3u << 19, 'k')}, {"IART", "Artist"}});
  for (bool seekable : {true, false}) {
    SCOPED_TRACE(seekable ? "a file" : "a pipe");
    const Bytes file = WavBuilder()
                           .chunk("fmt ", FormatBody(1, 1, 8000, 16))
                           .chunk("LIST", list)
                           .chunk("data", Counting(40))
                           .build();
    player::MemoryByteInput input(file, seekable);
    const player::WavLayout layout = player::ParseWavHeader(input);
    EXPECT_EQ(layout.tags[player::TagField::Title], "Title");
    EXPECT_EQ(layout.tags[player::TagField::Artist], "Artist");
    const Bytes samples = Counting(40);
    Bytes first(4);
    // Reads from the raw input, not from a PcmInput, to see where the parser left it: right at the
    // samples, with nothing of them used up.
    ASSERT_EQ(input.Read(first.data(), 4), 4u);
    EXPECT_EQ(first, Bytes(samples.begin(), samples.begin() + 4));
  }
}

TEST(WavParser, TakesInfoTextsBeforeAndAfterTheSamples) {
  // IPRT and ITRK both fill the track number, so their order in this list decides which value is
  // kept.
  const Bytes before =
      InfoListBody({{"INAM", "Title"}, {"IART", "Artist"}, {"IPRT", "7"}, {"ITRK", "3"}});
  const Bytes after =
      InfoListBody({{"IPRD", "Album"}, {"ICRD", "2024"}, {"IGNR", "Genre"}, {"ICMT", "caf\xE9"}});
  const Bytes file = WavBuilder()
                         .chunk("fmt ", FormatBody(1, 2, 44100, 16))
                         .chunk("LIST", before)
                         .chunk("data", Counting(40))
                         .chunk("LIST", after)
                         .build();
  player::MemoryByteInput input(file, true);
  player::WavLayout layout = player::ParseWavHeader(input);
  EXPECT_EQ(layout.tags[player::TagField::Title], "Title");
  EXPECT_EQ(layout.tags[player::TagField::Artist], "Artist");
  EXPECT_EQ(layout.tags[player::TagField::TrackNumber], "7");  // the first track number found wins
  EXPECT_EQ(layout.tags[player::TagField::Album], "Album");
  EXPECT_EQ(layout.tags[player::TagField::Date], "2024");
  EXPECT_EQ(layout.tags[player::TagField::Genre], "Genre");
  EXPECT_EQ(layout.tags[player::TagField::Comment], kNonUtf8CommentRead);
  // Looking past the samples must leave the input at the first of them.
  Bytes first(4);
  ASSERT_EQ(input.Read(first.data(), 4), 4u);
  const Bytes samples = Counting(40);
  EXPECT_EQ(first, Bytes(samples.begin(), samples.begin() + 4));

  // Looking behind the samples of a pipe would use them up, so the album from the second list is
  // not picked up here, though the same bytes gave it as a file.
  player::MemoryByteInput pipe(file, false);
  EXPECT_EQ(player::ParseWavHeader(pipe).tags[player::TagField::Album], "");
}

// The last LIST declares 9999 bytes and holds 10. Before the data such a chunk gets the file
// refused; behind the data it must cost neither the samples nor the title read from the good LIST
// in front of it.
TEST(WavParser, DamageAfterTheSamplesDoesNotCostTheFile) {
  const Bytes file = WavBuilder()
                         .chunk("fmt ", FormatBody(1, 2, 44100, 16))
                         .chunk("data", Counting(40))
                         .chunk("LIST", InfoListBody({{"INAM", "Kept"}}))
                         .chunkDeclaring("LIST", 9999, Counting(10))
                         .build();
  auto input = OpenMemory(file, true);
  EXPECT_EQ(input->tags()[player::TagField::Title], "Kept");
  // 40 bytes are 10 whole frames, so everything in the data chunk is expected, and nothing of the
  // chunks after it.
  EXPECT_EQ(ReadAll(*input), Counting(40));
}

}  // namespace
