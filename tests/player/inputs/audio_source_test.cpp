/*
 * Checks how PCM travels from an audio file to the encoder, through a PcmInput and the
 * HostAudioSource that wraps it. The memory tests build a WAV, parse its header and read the
 * samples back through the source; the input is declared before the source, so it outlives it. The
 * libsndfile tests write known samples into a temporary folder, reopen the file by its path and
 * compare the bytes with ones computed separately. The read loops here take a delivery of zero
 * bytes as the end.
 */
#include "inputs/audio_source.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/input_error.h"
#include "inputs/pcm_input.h"
#include "outputs/file_stream.h"
#include "player/wav_bytes.h"
#include "vss/core.h"
#include "vss/fourcc.h"

namespace {

using playertest::Bytes;
using playertest::FormatBody;
using playertest::WavBuilder;

// Owns a fresh folder for the length of one test and removes it with everything in it on leaving
// the scope, also when an assertion ends the test early.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "audio_source_test.XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so it needs a buffer it may
    // change, and the pattern must end in those six characters.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes bytes whose position shows in their value: 3, 8, 13 and so on, wrapping at 256. As 5 is
// odd, no value comes back within 256 bytes, so a lost, repeated or shifted piece shows up in a
// comparison.
Bytes Counting(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 5 + 3);
  return bytes;
}

// Opens a WAV held in memory, as a file or as a pipe. The header has to be parsed while this
// function still holds the input, because the move then hands the input over to the PcmInput it
// returns.
std::unique_ptr<player::PcmInput> OpenMemory(const Bytes& file, bool seekable) {
  auto input = std::make_unique<player::MemoryByteInput>(file, seekable);
  player::WavLayout layout = player::ParseWavHeader(*input);
  return player::MakeWavInput(std::move(input), std::move(layout));
}

// The encoder's Create accepts components only by the FourCC the framework knows them under.
TEST(HostComponents, AreKnownToTheFrameworkByTheirFourCC) {
  auto input = OpenMemory(playertest::SimpleWav(1, 2, 44100, 16, Counting(8)), true);
  player::HostAudioSource source(*input);
  // The cast passes the address of the interface part, which need not be the address of the whole
  // object.
  EXPECT_EQ(CoreGetObjectFourCC(static_cast<VSSAudioSource*>(&source)), kFourCC_VAFC);

  player::File file = player::File::OpenForReading("/dev/null");
  player::FileStream stream(file);
  EXPECT_EQ(CoreGetObjectFourCC(static_cast<VSSStream*>(&stream)), kFourCC_VSTM);
}

TEST(HostAudioSource, DeliversTheDataChunkInWholeFramesThenNothing) {
  // One frame is two channels of two bytes, so this is 1000 frames, read here as from a pipe.
  const Bytes pcm = Counting(4 * 1000);
  auto input = OpenMemory(playertest::SimpleWav(1, 2, 44100, 16, pcm), false);
  player::HostAudioSource source(*input);

  VSSWaveFormat format{};
  ASSERT_EQ(source.GetFormat(&format), 0u);
  EXPECT_EQ(format.formatTag, 1);
  EXPECT_EQ(format.channels, 2);
  EXPECT_EQ(format.samplesPerSec, 44100u);
  EXPECT_EQ(format.bitsPerSample, 16);
  std::int64_t length = 0;
  ASSERT_EQ(source.GetLength(&length), 0u);
  EXPECT_EQ(length, 4000);

  Bytes received;
  // The size is deliberately no multiple of the 4-byte frame: a read can deliver 1020 bytes at
  // most, and the three bytes left over must not receive part of a frame.
  Bytes buffer(1023);
  VssULong delivered = 0;
  // The count delivered ends the loop, so it has to be written on every call, the last one
  // included.
  do {
    source.Read(buffer.data(), static_cast<VssULong>(buffer.size()), &delivered);
    EXPECT_EQ(delivered % 4, 0u);
    received.insert(received.end(), buffer.begin(), buffer.begin() + delivered);
  } while (delivered != 0);
  EXPECT_EQ(received, pcm);
  EXPECT_FALSE(source.failed());
}

TEST(HostAudioSource, ReportsAnUnknownLengthAsMinusOne) {
  // The data chunk declares 0xFFFFFFFF bytes though only 16 follow, and the input can't seek. The
  // declared size must not come out as a real length.
  auto input = OpenMemory(WavBuilder()
                              .chunk("fmt ", FormatBody(1, 2, 44100, 16))
                              .chunkDeclaring("data", 0xFFFFFFFF, Counting(16), false)
                              .build(0xFFFFFFFF),
                          false);
  player::HostAudioSource source(*input);
  std::int64_t length = 0;
  source.GetLength(&length);
  EXPECT_EQ(length, -1);
}

// An input that fails while being read.
class FailingInput final : public player::PcmInput {
 public:
  FailingInput() {
    format_.formatTag = 1;
    format_.channels = 2;
    format_.samplesPerSec = 44100;
    format_.bitsPerSample = 16;
    format_.blockAlign = 4;
  }
  const VSSWaveFormat& format() const override { return format_; }
  // Promises 4000 bytes, so the failure comes where samples are still due and can't be mistaken
  // for the ordinary end.
  std::optional<std::uint64_t> totalBytes() const override { return 4000; }
  std::size_t Read(void*, std::size_t) override {
    throw player::InputError("damaged FLAC stream: lost sync");
  }
  bool Rewind() override { return false; }
  const player::TrackTags& tags() const override { return tags_; }

 private:
  VSSWaveFormat format_{};
  player::TrackTags tags_;
};

// A damaged input must not look like a short but complete one: the source says so and stays
// at its end.
TEST(HostAudioSource, AFailedReadEndsTheSamplesAndIsRemembered) {
  FailingInput input;
  player::HostAudioSource source(input);
  Bytes buffer(4096);
  // Starts at a value other than zero, so a failing read that leaves the count untouched is
  // noticed.
  VssULong delivered = 1;
  source.Read(buffer.data(), static_cast<VssULong>(buffer.size()), &delivered);
  EXPECT_EQ(delivered, 0u);
  ASSERT_TRUE(source.failed());
  EXPECT_EQ(source.failure(), "damaged FLAC stream: lost sync");
  // The input would throw again if it were asked, so this read checks that a failure stays the end
  // and that no exception reaches the caller.
  source.Read(buffer.data(), static_cast<VssULong>(buffer.size()), &delivered);
  EXPECT_EQ(delivered, 0u);
}

// Writes interleaved samples and two tags to a file of the given libsndfile format. It returns
// void because ASSERT_NE needs that; a failure there leaves only this function, and the calling
// test goes on.
void WriteWithSndfile(const std::string& path, int format, int channels,
                      const std::vector<int>& samples) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  sf_set_string(file, SF_STR_TITLE, "Sndfile title");
  sf_set_string(file, SF_STR_ARTIST, "Sndfile artist");
  const int subtype = format & SF_FORMAT_SUBMASK;
  // Floating-point files get values scaled to between -1 and 1, so 0x40000000 is written as 0.5.
  // Both write calls count single samples, not frames.
  if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) {
    std::vector<double> values;
    for (int s : samples)
      values.push_back(s / 2147483648.0);
    sf_write_double(file, values.data(), static_cast<sf_count_t>(values.size()));
  } else {
    sf_write_int(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  }
  // Closing completes the file on disk, which must happen before the tests open it again by its
  // path.
  sf_close(file);
}

// Full-scale 32-bit values whose low bytes are zero, so every width holds them exactly.
std::vector<int> TestSamples() {
  std::vector<int> samples;
  for (int i = 0; i < 2000; ++i) {
    // The remainder less 127 lies between -127 and 127, and multiplying by 2 to the 24th moves it
    // into the top byte without overflowing an int. For i = 4 that is 148 - 127 = 21, or
    // 0x15000000.
    samples.push_back(static_cast<int>(((i * 37) % 255 - 127) * 0x1000000));
  }
  return samples;
}

// Works out the bytes the input should deliver, without the code under test: 32-bit floats for the
// float tag, unsigned bytes for 8 bits, and signed little-endian integers for the other widths.
Bytes ExpectedBytes(const std::vector<int>& samples, std::uint16_t tag, int bits) {
  Bytes out;
  for (int s : samples) {
    if (tag == kWaveFormatIeeeFloat) {
      float value = static_cast<float>(s / 2147483648.0);
      std::uint8_t raw[4];
      std::memcpy(raw, &value, 4);
      out.insert(out.end(), raw, raw + 4);
    } else if (bits == 8) {
      // Eight-bit WAV samples are unsigned with silence at 128, so a top byte of -127 becomes 1
      // and 127 becomes 255.
      out.push_back(static_cast<std::uint8_t>((s >> 24) + 128));
    } else {
      auto value = static_cast<std::uint32_t>(s);
      // Keeps the upper bytes, lowest first. At 16 bits b runs over 2 and 3, so 0x15000000 gives
      // 00 15; at 24 bits it starts at 1.
      for (int b = 4 - bits / 8; b < 4; ++b)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
    }
  }
  return out;
}

TEST(SndfileInput, HandsOverTheNativeWidthOrFloat) {
  struct Case {
    const char* file;
    int format;
    std::uint16_t tag;
    int bits;
  };
  // The expected width is not always the stored one: double files come out as 32-bit floats, and
  // signed 8-bit FLAC as the unsigned bytes of a WAV.
  const Case cases[] = {
      {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 16},
      {"b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 24},
      {"c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 1, 8},
      {"d.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 1, 32},
      {"e.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 3, 32},
      {"f.w64", SF_FORMAT_W64 | SF_FORMAT_DOUBLE, 3, 32},
      {"g.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_U8, 1, 8},
      // A WAV whose samples need decoding goes to libsndfile as well.
      {"h.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 3, 32},
  };
  TempFolder folder;
  const std::vector<int> samples = TestSamples();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.file(c.file);
    WriteWithSndfile(path, c.format, 2, samples);
    std::unique_ptr<player::PcmInput> input = player::OpenPcmInput(path);
    // The record is packed; its 32-bit fields can be bound to references (value_or, std::min)
    // only where the record itself starts aligned.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&input->format()) % alignof(std::uint32_t), 0u);
    EXPECT_EQ(input->format().formatTag, c.tag);
    EXPECT_EQ(input->format().bitsPerSample, c.bits);
    EXPECT_EQ(input->format().channels, 2);
    EXPECT_EQ(input->format().blockAlign, 2 * c.bits / 8);
    // The sample count already covers both channels, so it isn't multiplied by them again: 2000
    // samples at 16 bits are 4000 bytes.
    EXPECT_EQ(input->totalBytes(), std::optional<std::uint64_t>(samples.size() * c.bits / 8));
    Bytes all;
    // 999 bytes hold no whole number of frames in any of these cases, whose frames take 2, 4, 6 or
    // 8 bytes, so reads have to stop at a frame boundary.
    Bytes buffer(999);
    while (std::size_t got = input->Read(buffer.data(), buffer.size())) {
      all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    EXPECT_EQ(all, ExpectedBytes(samples, c.tag, c.bits));
  }
}

// A host may ask for less than one frame; that read delivers nothing, and nothing is lost by it.
TEST(SndfileInput, AReadSmallerThanAFrameDeliversNothingAndLosesNothing) {
  struct Case {
    const char* file;
    int format;
  };
  const Case cases[] = {
      {"s16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"s32.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32},
      {"float.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
  };
  TempFolder folder;
  const std::vector<int> samples = TestSamples();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.file(c.file);
    WriteWithSndfile(path, c.format, 2, samples);
    std::unique_ptr<player::PcmInput> input = player::OpenPcmInput(path);
    const std::size_t frame = input->format().blockAlign;
    // One byte short of a frame, and filled with a pattern that shows whether the refused read
    // wrote anything into the buffer.
    Bytes buffer(frame - 1, 0xAA);
    EXPECT_EQ(input->Read(buffer.data(), buffer.size()), 0u);
    EXPECT_EQ(buffer, Bytes(frame - 1, 0xAA));
    std::size_t total = 0;
    buffer.resize(4096);
    while (std::size_t got = input->Read(buffer.data(), buffer.size()))
      total += got;
    // Two samples make a frame, so all 1000 frames must still arrive after the read that delivered
    // nothing.
    EXPECT_EQ(total, samples.size() / 2 * frame);
  }
}

TEST(SndfileInput, TakesTheFileTags) {
  TempFolder folder;
  const std::string path = folder.file("tagged.flac");
  WriteWithSndfile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, TestSamples());
  auto input = player::OpenPcmInput(path);
  EXPECT_EQ(input->tags()[player::TagField::Title], "Sndfile title");
  EXPECT_EQ(input->tags()[player::TagField::Artist], "Sndfile artist");
}

TEST(OpenPcmInput, NamesWhatIsWrongWithAFileThatIsNoAudio) {
  TempFolder folder;
  const std::string path = folder.file("notes.txt");
  FILE* file = std::fopen(path.c_str(), "w");
  std::fputs("this is no audio at all, just a few words of text\n", file);
  std::fclose(file);
  // The exception is caught by hand so that its message can be checked too. Without the explicit
  // failure, a file opened without complaint would pass the test.
  try {
    player::OpenPcmInput(path);
    ADD_FAILURE() << "text was taken for audio";
  } catch (const player::InputError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot read this file"), std::string::npos)
        << error.what();
  }
}

}  // namespace
