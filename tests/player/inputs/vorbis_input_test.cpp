// Ogg Vorbis inputs decoded by the program itself. They must give the samples libsndfile gave,
// which decoded them before, however the stream is damaged; and they must not keep the comment
// header, which holds any cover picture, while the encoding runs.
#include "vorbis_input.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <ogg/ogg.h>
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "inputs/pcm_input.h"
#include "player/vorbis_tone.h"

namespace {

using playertest::Bytes;
namespace fs = std::filesystem;

class VorbisInput : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vorbis_input_test.XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::string folder_;
};

struct Decoded {
  std::vector<float> samples;
  std::vector<std::string> texts;  // title, artist, genre, comment; empty where there is none
  std::optional<std::uint64_t> frames;
};

Decoded ThroughLibsndfile(const std::string& path) {
  Decoded decoded;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr)
    return decoded;
  for (int id : {SF_STR_TITLE, SF_STR_ARTIST, SF_STR_GENRE, SF_STR_COMMENT}) {
    const char* text = sf_get_string(file, id);
    decoded.texts.push_back(text != nullptr ? text : "");
  }
  if (info.frames != SF_COUNT_MAX)
    decoded.frames = static_cast<std::uint64_t>(info.frames);
  std::vector<float> piece(1000 * static_cast<std::size_t>(info.channels));
  sf_count_t got;
  while ((got = sf_readf_float(file, piece.data(), 1000)) > 0)
    decoded.samples.insert(decoded.samples.end(), piece.begin(),
                           piece.begin() + got * info.channels);
  sf_close(file);
  return decoded;
}

// As a stream: a named file's texts come from its tags.
Decoded ThroughProgram(const std::string& path) {
  Decoded decoded;
  std::unique_ptr<player::PcmInput> input = player::OpenVorbisInput(
      std::make_unique<player::FileBytes>(player::File::OpenForReading(path)), true);
  const player::TrackTags& tags = input->tags();
  for (player::TagField field : {player::TagField::Title, player::TagField::Artist,
                                 player::TagField::Genre, player::TagField::Comment}) {
    decoded.texts.push_back(tags[field]);
  }
  EXPECT_EQ(input->format().formatTag, kWaveFormatIeeeFloat);
  if (std::optional<std::uint64_t> bytes = input->totalBytes())
    decoded.frames = *bytes / input->format().blockAlign;
  // An odd buffer size: frames are handed over whole, and the rest of a decoded block waits.
  std::vector<float> piece(333 * input->format().channels + 1);
  std::size_t got;
  while ((got = input->Read(piece.data(), piece.size() * sizeof(float))) > 0)
    decoded.samples.insert(decoded.samples.end(), piece.begin(),
                           piece.begin() + static_cast<std::ptrdiff_t>(got / sizeof(float)));
  return decoded;
}

// Where each page of `stream` begins.
std::vector<std::size_t> PageStarts(const Bytes& stream) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at + 27 <= stream.size();) {
    starts.push_back(at);
    std::size_t size = 27 + stream[at + 26];
    for (std::size_t i = 0; i < stream[at + 26]; ++i)
      size += stream[at + 27 + i];
    at += size;
  }
  return starts;
}

// Two tones a few seconds long, each page of them a few hundred milliseconds.
Bytes Tones(int serial, int frames, const std::vector<std::string>& comments = {}) {
  support::VorbisStreamSpec spec;
  spec.channels = 2;
  spec.rate = playertest::kToneRate;
  spec.quality = 0.5f;
  spec.frames = frames;
  spec.serial = serial;
  spec.sample = [serial](int channel, int frame) {
    return static_cast<float>(
        0.2 * std::sin(2 * std::numbers::pi * (300 + serial % 7 * 20 + 50 * channel) * frame /
                       playertest::kToneRate));
  };
  spec.comments = comments;
  return support::EncodeVorbisStream(spec);
}

TEST_F(VorbisInput, DecodesWhatLibsndfileDecodes) {
  const Bytes tone = Tones(1, 10 * playertest::kToneRate,
                           {"title=", "TITLE=Second", "Artist=One", "ARTIST=Two", "GENRE=Jazz",
                            "COMMENTS=Not this", "COMMENT=Words"});
  const std::vector<std::size_t> pages = PageStarts(tone);
  ASSERT_GT(pages.size(), 8u);
  const std::size_t middle = pages[pages.size() / 2];
  const std::size_t next = pages[pages.size() / 2 + 1];

  Bytes lost = tone;
  lost.erase(lost.begin() + static_cast<std::ptrdiff_t>(middle),
             lost.begin() + static_cast<std::ptrdiff_t>(next));
  // Its checksum fails, so the page is skipped as lost.
  Bytes damaged = tone;
  for (std::size_t i = middle + 40; i < middle + 90; ++i)
    damaged[i] ^= 0x5A;
  Bytes chained = tone;
  const Bytes other = Tones(777, 30000);
  chained.insert(chained.end(), other.begin(), other.end());
  Bytes trailing = tone;
  trailing.insert(trailing.end(), 300, std::uint8_t{'x'});

  const struct {
    const char* name;
    Bytes bytes;
    // libsndfile counts the length from the page after the headers, the program from the
    // stream's start; the length only measures the progress shown.
    bool lengthAsLibsndfile = true;
  } cases[] = {
      {"a clean stream", tone},
      {"audio on the last header page", playertest::EncodeTone({"TITLE=Shared"}, false), false},
      {"a chained stream after it", chained},
      {"a page lost", lost},
      {"a page damaged", damaged},
      {"cut inside a page", Bytes(tone.begin(), tone.begin() + (middle + next) / 2)},
      {"bytes after the last page", trailing},
      {"six channels at 8 kHz",
       [] {
         support::VorbisStreamSpec spec;
         spec.channels = 6;
         spec.rate = 8000;
         spec.quality = 0.1f;
         spec.frames = 20000;
         spec.serial = 5;
         spec.sample = [](int channel, int frame) {
           return static_cast<float>(0.1 * (channel + 1) * std::sin(0.01 * frame * (channel + 1)));
         };
         return support::EncodeVorbisStream(spec);
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("input.ogg", c.bytes);
    const Decoded expected = ThroughLibsndfile(path);
    const Decoded decoded = ThroughProgram(path);
    ASSERT_FALSE(expected.samples.empty());
    EXPECT_EQ(decoded.samples.size(), expected.samples.size());
    EXPECT_TRUE(decoded.samples == expected.samples) << "the samples differ";
    EXPECT_EQ(decoded.texts, expected.texts);
    // libsndfile cannot tell the length where the file ends in anything but a page.
    if (expected.frames && c.lengthAsLibsndfile)
      EXPECT_EQ(decoded.frames, expected.frames);
    else
      EXPECT_LE(decoded.frames.value_or(0), expected.samples.size());
  }
}

// The encoder may ask for the samples again from the start, as libsndfile's seek gave them.
TEST_F(VorbisInput, RewindsToTheFirstSample) {
  const std::string path = Write("tone.ogg", Tones(3, 3 * playertest::kToneRate));
  std::unique_ptr<player::PcmInput> input = player::OpenPcmInput(path);
  const auto readAll = [&] {
    std::vector<float> samples;
    std::vector<float> piece(2000);
    std::size_t got;
    while ((got = input->Read(piece.data(), piece.size() * sizeof(float))) > 0)
      samples.insert(samples.end(), piece.begin(),
                     piece.begin() + static_cast<std::ptrdiff_t>(got / sizeof(float)));
    return samples;
  };
  ASSERT_TRUE(input->Rewind()) << "nothing read yet";
  const std::vector<float> first = readAll();
  ASSERT_EQ(first.size(), 2u * 3 * playertest::kToneRate);
  ASSERT_TRUE(input->Rewind());
  EXPECT_TRUE(readAll() == first);
}

// A comment header as it is stored, made here rather than by libvorbis, which packs it a bit at a
// time (minutes under the sanitizers for a large one).
Bytes CommentPacket(const std::vector<std::string>& comments) {
  Bytes packet = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  const auto put32 = [&](std::size_t value) {
    for (int i = 0; i < 4; ++i)
      packet.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put32(0);
  put32(comments.size());
  for (const std::string& comment : comments) {
    put32(comment.size());
    packet.insert(packet.end(), comment.begin(), comment.end());
  }
  packet.push_back(1);
  return packet;
}

// An input whose comment header holds a large field: once open, the input holds no more than a
// small part of it. As a stream it keeps the decoder's texts, which a picture or a description is
// none of; as a named file it keeps no texts at all, since the tags are read from the file.
TEST_F(VorbisInput, KeepsNoCommentHeaderOnceOpen) {
  constexpr std::size_t kField = 24 << 20;
  const auto held = [] {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "a named file" : "a stream");
    const std::string path = Write(
        "large.ogg",
        playertest::EncodeTone({}, true,
                               CommentPacket({"TITLE=Large", (named ? "COMMENT=" : "DESCRIPTION=") +
                                                                 std::string(kField, 'd')})));
    const std::size_t before = held();
    std::unique_ptr<player::PcmInput> input = player::OpenVorbisInput(
        std::make_unique<player::FileBytes>(player::File::OpenForReading(path)), !named);
    std::vector<float> piece(4096);
    ASSERT_GT(input->Read(piece.data(), piece.size() * sizeof(float)), 0u);
    EXPECT_LT(held() - before, kField / 8);
    EXPECT_EQ(input->tags()[player::TagField::Title], named ? "" : "Large");
  }
}

}  // namespace
