// What the program reads: every format the decoding library knows, from a file or through a
// pipe, and its own RIFF-wrapped output.
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "player/child_process.h"
#include "player/cli_fixture.h"
#include "player/vorbis_tone.h"

namespace {

using playertest::Bytes;
using playertest::Child;
using playertest::Contains;
using playertest::Decoded;
using playertest::DecodeWithVorbisfile;
using playertest::PlayerCli;
using playertest::ReadBytes;
using playertest::Result;
using playertest::WriteBytes;
namespace fs = std::filesystem;

const char* const kLossyNote =
    "note: the input is lossy audio already; encoding it again loses more of the sound";

class PlayerInputs : public PlayerCli {
 protected:
  // A file made by an independent tool; the test fails when the tool is missing.
  std::string MakeWithTool(const std::string& name, std::vector<std::string> command) {
    Result made = RunTool(command);
    EXPECT_EQ(made.exitCode, 0) << command.front() << ": " << made.err;
    EXPECT_TRUE(fs::exists(Path(name))) << name << " was not made";
    return Path(name);
  }

  // 1.5 s of two tones from sox, at `rate` with `channels`, in the format the name and options
  // say.
  std::string MakeWithSox(const std::string& name, std::vector<std::string> options, int rate,
                          int channels) {
    std::vector<std::string> command{
        "sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels)};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {Path(name), "synth", "1.5", "sine", "440", "sine", "660"});
    return MakeWithTool(name, command);
  }

  // In quality mode, which takes every rate (managed bitrate has no set-up for some).
  Result EncodeThroughPipe(const std::string& input, const std::string& output) {
    Child::Setup setup;
    setup.stdinPipe = true;
    Child child(Command({"encode", "-q", "0.4", "-o", output, "-"}), root_ + "/run", setup);
    child.Feed(ReadBytes(input));
    child.CloseInput();
    return child.Wait();
  }
};

TEST_F(PlayerInputs, StandardInputTakesEveryFormatTheDecoderReadsFromAStream) {
  struct Case {
    const char* name;
    std::vector<std::string> soxOptions;
    int rate;
    int channels;
  };
  const Case cases[] = {
      {"sox.flac", {"-b", "24"}, 48000, 2},
      {"sox.aiff", {"-b", "16"}, 44100, 2},
      {"double.wav", {"-b", "64", "-e", "floating-point"}, 44100, 1},
      {"mulaw.wav", {"-e", "u-law"}, 8000, 1},
      {"sox.w64", {"-b", "16"}, 32000, 2},
      {"sox.caf", {"-b", "16"}, 44100, 1},
      {"sox.au", {"-b", "16"}, 22050, 2},
      {"sox.ogg", {}, 44100, 2},
      {"surround.wav", {"-b", "24"}, 48000, 6},
  };
  std::vector<std::pair<std::string, int>> inputs;
  for (const Case& c : cases)
    inputs.emplace_back(MakeWithSox(c.name, c.soxOptions, c.rate, c.channels), c.rate);
  // flac's own encoder, not sox's, for the format most often piped.
  MakeWithSox("source.wav", {"-b", "16"}, 44100, 2);
  inputs.emplace_back(MakeWithTool("flac-tool.flac", {"flac", "-s", "-f", "-o",
                                                      Path("flac-tool.flac"), Path("source.wav")}),
                      44100);

  for (const auto& [input, rate] : inputs) {
    SCOPED_TRACE(input);
    Result result = EncodeThroughPipe(input, Path("piped.ogg"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectCleanDecode(Path("piped.ogg"));
    // What came through the pipe is the whole file, as the decoder reads it from the file.
    Result direct = Run({"encode", "-q", "0.4", "-o", Path("direct.ogg"), input});
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    Decoded piped = DecodeWithVorbisfile(Path("piped.ogg"));
    Decoded fromFile = DecodeWithVorbisfile(Path("direct.ogg"));
    EXPECT_EQ(piped.rate, rate);
    EXPECT_EQ(piped.channels, fromFile.channels);
    EXPECT_EQ(piped.frames, static_cast<std::int64_t>(1.5 * rate));
    EXPECT_EQ(piped.frames, fromFile.frames);
    EXPECT_NEAR(piped.meanSquare, fromFile.meanSquare, 1e-6);
  }
}

TEST_F(PlayerInputs, StandardInputRefusesWhatNoDecoderReads) {
  const std::string text = "plain words, no audio at all, and more of them than a header takes\n";
  WriteBytes(Path("words.txt"), Bytes(text.begin(), text.end()));
  Result result = EncodeThroughPipe(Path("words.txt"), Path("out.ogg"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.rfind("rorovidu: standard input: cannot read this stream: ", 0), 0u)
      << result.err;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"words.txt"});
}

// An Ogg Vorbis file whose headers are damaged (their pages whole, checksums right) is refused
// before the decoding library opens it, which on such a file loses memory it never frees; the
// message says what is wrong. A stream cut before its headers end is refused the same way.
TEST_F(PlayerInputs, AnOggVorbisInputWithDamagedHeadersIsRefusedForWhatItIs) {
  const Bytes good = playertest::EncodeTone({"title=Tone"});
  // The setup header is the third packet; its codebooks begin with "BCV".
  Bytes damaged = good;
  const std::string codebook = "BCV";
  const auto at = std::search(damaged.begin(), damaged.end(), codebook.begin(), codebook.end());
  ASSERT_NE(at, damaged.end());
  std::fill(at, at + 64, std::uint8_t{0xA5});
  // The page holding it gets its checksum again, so only libvorbis can tell.
  std::size_t page = static_cast<std::size_t>(at - damaged.begin());
  while (!std::equal(damaged.begin() + static_cast<std::ptrdiff_t>(page),
                     damaged.begin() + static_cast<std::ptrdiff_t>(page) + 4, "OggS"))
    --page;
  std::size_t head = 27 + damaged[page + 26];
  std::size_t body = 0;
  for (std::size_t i = 0; i < damaged[page + 26]; ++i)
    body += damaged[page + 27 + i];
  ogg_page view{damaged.data() + page, static_cast<long>(head), damaged.data() + page + head,
                static_cast<long>(body)};
  ogg_page_checksum_set(&view);
  WriteBytes(Path("damaged.ogg"), damaged);
  WriteBytes(Path("cut.ogg"), Bytes(good.begin(), good.begin() + 100));

  struct Case {
    const char* input;
    bool piped;
    const char* problem;
  };
  const Case cases[] = {
      {"damaged.ogg", false, "damaged Ogg Vorbis file: its setup header is damaged"},
      {"damaged.ogg", true, "damaged Ogg Vorbis file: its setup header is damaged"},
      {"cut.ogg", false,
       "damaged Ogg Vorbis file: its headers are cut short, or the pages holding them damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + (c.piped ? " from a pipe" : ""));
    const Result result = c.piped ? EncodeThroughPipe(Path(c.input), Path("out.ogg"))
                                  : Run({"encode", "-o", Path("out.ogg"), Path(c.input)});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, c.problem)) << result.err;
    EXPECT_FALSE(fs::exists(Path("out.ogg")));
  }
}

// Ogg Vorbis inputs are decoded by the program itself, so that their comment header is not kept
// through the encoding; the encoder must get the samples libsndfile gave it before. Those
// samples, written to a float WAV file, encode to the same bytes as the input does, from a file
// and through a pipe, tags and all.
TEST_F(PlayerInputs, AnOggVorbisInputEncodesAsItsLibsndfileDecodingDoes) {
  const std::string input = Path("tagged.ogg");
  WriteBytes(input, playertest::EncodeTone({"TITLE=Tone", "ARTIST=Someone",
                                            "DESCRIPTION=" + std::string(100000, 'd')}));
  SF_INFO info{};
  SNDFILE* decoded = sf_open(input.c_str(), SFM_READ, &info);
  ASSERT_NE(decoded, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  ASSERT_EQ(sf_readf_float(decoded, samples.data(), info.frames), info.frames);
  sf_close(decoded);
  SF_INFO wav{};
  wav.samplerate = info.samplerate;
  wav.channels = info.channels;
  wav.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* written = sf_open(Path("decoded.wav").c_str(), SFM_WRITE, &wav);
  ASSERT_NE(written, nullptr) << sf_strerror(nullptr);
  sf_writef_float(written, samples.data(), info.frames);
  sf_close(written);

  // The WAV file has no tags: both get the input's, by hand.
  const std::vector<std::string> options = {"encode",
                                            "-Q",
                                            "-s",
                                            "7",
                                            "--no-input-tags",
                                            "-t",
                                            "Tone",
                                            "-a",
                                            "Someone",
                                            "-c",
                                            "DESCRIPTION=" + std::string(100000, 'd')};
  auto encode = [&](const std::string& from, const std::string& to) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"-o", to, from});
    Result result = Run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
  };
  encode(Path("decoded.wav"), Path("expected.ogg"));
  encode(input, Path("from-file.ogg"));
  const Bytes expected = ReadBytes(Path("expected.ogg"));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(ReadBytes(Path("from-file.ogg")) == expected);

  Child::Setup setup;
  setup.stdinPipe = true;
  std::vector<std::string> piped = options;
  piped.insert(piped.end(), {"-o", Path("from-pipe.ogg"), "-"});
  Child child(Command(piped), root_ + "/run", setup);
  child.Feed(ReadBytes(input));
  child.CloseInput();
  Result result = child.Wait();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(ReadBytes(Path("from-pipe.ogg")) == expected);
}

// The RIFF-wrapped class's output read back as an input, from a file and from a pipe: its Ogg
// Vorbis stream is decoded like a plain one, with a word that the audio was lossy already.
TEST_F(PlayerInputs, ReadsItsOwnRiffOutputAsOggVorbis) {
  ASSERT_EQ(Run({"encode", "--riff", "--title", "Wrapped", "-o", Path("track1.wav"),
                 MakeWav("source.wav", 2.0)})
                .exitCode,
            0);
  Result again = Run({"encode", Path("track1.wav")});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.err, "rorovidu: " + Path("track1.wav") + ": " + kLossyNote + "\n");
  // -Q silences notes, as oggenc's -Q silences everything but errors.
  Result quiet = Run({"encode", "-Q", "-o", Path("quiet.ogg"), Path("track1.wav")});
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  Decoded decoded = DecodeWithVorbisfile(Path("track1.ogg"));
  EXPECT_EQ(decoded.frames, 88200);
  EXPECT_EQ(decoded.channels, 2);
  ExpectCleanDecode(Path("track1.ogg"));

  Result piped = EncodeThroughPipe(Path("track1.wav"), Path("piped.ogg"));
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_TRUE(Contains(piped.err, kLossyNote)) << piped.err;
  EXPECT_EQ(DecodeWithVorbisfile(Path("piped.ogg")).frames, 88200);

  // Re-wrapped into the same class: the older output is replaced by a new one of itself.
  Result rewrapped = Run({"encode", "--riff", "-o", Path("rewrapped.wav"), Path("track1.wav")});
  ASSERT_EQ(rewrapped.exitCode, 0) << rewrapped.err;
  ASSERT_EQ(Run({"unwrap", Path("rewrapped.wav"), Path("unwrapped.ogg")}).exitCode, 0);
  EXPECT_EQ(DecodeWithVorbisfile(Path("unwrapped.ogg")).frames, 88200);

  // A wrapper whose stream was cut off keeps what it has.
  ASSERT_EQ(Run({"encode", "--riff", "-o", Path("long.wav"), MakeWav("six.wav", 6.0)}).exitCode, 0);
  Bytes cut = ReadBytes(Path("long.wav"));
  cut.resize(cut.size() * 2 / 3);
  WriteBytes(Path("cut.wav"), cut);
  Result fromCut = Run({"encode", Path("cut.wav")});
  EXPECT_EQ(fromCut.exitCode, 0) << fromCut.err;
  const std::int64_t kept = DecodeWithVorbisfile(Path("cut.ogg")).frames;
  EXPECT_GT(kept, 6 * 44100 / 3);
  EXPECT_LT(kept, 6 * 44100);
}

}  // namespace
