#include "pcm_readers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/memory_source.h"
#include "support/pcm_builder.h"

namespace {

using rorovidu::PcmReader;
using rorovidu::PcmReaderIndex;
using rorovidu::PcmReaderTable;
using rorovidu::PcmWorkArea;
using support::MemorySource;
using support::SampleFormat;

constexpr int kBlock = 1024;
constexpr int kGuardCount = 64;
// A quiet NaN with a payload: no integer conversion yields it, and no float test input uses it.
constexpr std::uint32_t kGuardBits = 0x7FC0DEAD;

constexpr SampleFormat kAllFormats[] = {SampleFormat::U8, SampleFormat::S16, SampleFormat::S24,
                                        SampleFormat::S32, SampleFormat::F32};
// Mono, stereo, and the smallest count served by the general readers.
constexpr int kLayouts[] = {1, 2, 3};

std::string Describe(SampleFormat format, int channels) {
  const char* names[] = {"u8", "s16", "s24", "s32", "f32"};
  return std::string(names[static_cast<int>(format)]) + " x" + std::to_string(channels);
}

PcmReader ReaderFor(SampleFormat format, int channels) {
  return PcmReaderTable[PcmReaderIndex(support::TagOf(format), support::BitsOf(format), channels)];
}

int FrameBytes(SampleFormat format, int channels) {
  return channels * support::BitsOf(format) / 8;
}

// Channel buffers as vorbis_analysis_buffer hands them out, each followed by guard values, plus
// spare channels beyond the reader's count so a stray write to the wrong buffer shows.
class ChannelBuffers {
 public:
  explicit ChannelBuffers(int channels, int spare = 2)
      : storage_(channels + spare,
                 std::vector<float>(kBlock + kGuardCount, std::bit_cast<float>(kGuardBits))) {
    for (auto& buffer : storage_)
      pointers_.push_back(buffer.data());
  }

  float** data() { return pointers_.data(); }
  float at(int channel, int i) const { return storage_[channel][i]; }
  std::uint32_t bitsAt(int channel, int i) const {
    return std::bit_cast<std::uint32_t>(storage_[channel][i]);
  }

  // Elements from `frames` on in the first `used` channels, and all of the spare ones, still
  // hold their guards.
  testing::AssertionResult WrittenOnly(int frames, int used) const {
    for (int ch = 0; ch < static_cast<int>(storage_.size()); ++ch) {
      for (int i = ch < used ? frames : 0; i < kBlock + kGuardCount; ++i) {
        if (bitsAt(ch, i) != kGuardBits) {
          return testing::AssertionFailure() << "channel " << ch << " element " << i
                                             << " was written (" << frames << " frames)";
        }
      }
    }
    return testing::AssertionSuccess();
  }

 private:
  std::vector<std::vector<float>> storage_;
  std::vector<float*> pointers_;
};

// One reader over one in-memory source, with the work area the pass would lend it.
struct ReaderRig {
  ReaderRig(SampleFormat format, int channelCount, std::vector<std::uint8_t> pcm)
      : source(support::FormatOf(format, channelCount, 44100), std::move(pcm)),
        work(channelCount),
        reader(ReaderFor(format, channelCount)),
        channels(channelCount) {}

  int Read(ChannelBuffers& buffers) { return reader(&source, buffers.data(), channels, work); }

  MemorySource source;
  PcmWorkArea work;
  PcmReader reader;
  int channels;
};

std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

struct ConversionCase {
  const char* name;
  SampleFormat format;
  std::vector<std::uint8_t> sample;
  std::uint32_t expectedBits;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << c.name;
}

class Conversion : public testing::TestWithParam<ConversionCase> {};

// Every layout of a format must give the same float for the same bytes; each frame carries the
// sample in every channel.
TEST_P(Conversion, SameBytesGiveSameFloatInEveryLayout) {
  const ConversionCase& c = GetParam();
  constexpr int kFrames = 3;
  for (int channels : kLayouts) {
    SCOPED_TRACE(Describe(c.format, channels));
    std::vector<std::uint8_t> pcm;
    for (int n = 0; n < kFrames * channels; ++n)
      pcm.insert(pcm.end(), c.sample.begin(), c.sample.end());
    ReaderRig rig(c.format, channels, pcm);
    ChannelBuffers buffers(channels);

    ASSERT_EQ(rig.Read(buffers), kFrames);
    for (int ch = 0; ch < channels; ++ch) {
      for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(buffers.bitsAt(ch, i), c.expectedBits)
            << "channel " << ch << " frame " << i << " holds " << buffers.at(ch, i);
      }
    }
    EXPECT_TRUE(buffers.WrittenOnly(kFrames, channels));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, Conversion,
    testing::Values(
        ConversionCase{"U8Min", SampleFormat::U8, {0x00}, Bits(-1.0f)},
        ConversionCase{"U8Zero", SampleFormat::U8, {0x80}, Bits(0.0f)},
        ConversionCase{"U8Max", SampleFormat::U8, {0xFF}, Bits(0.9921875f)},
        ConversionCase{"S16Min", SampleFormat::S16, {0x00, 0x80}, Bits(-1.0f)},
        ConversionCase{"S16Max", SampleFormat::S16, {0xFF, 0x7F}, Bits(0.999969482421875f)},
        // Low byte first: 0x0102, not 0x0201.
        ConversionCase{"S16ByteOrder", SampleFormat::S16, {0x02, 0x01}, Bits(258.0f / 32768.0f)},
        ConversionCase{"S16MinusOne", SampleFormat::S16, {0xFF, 0xFF}, Bits(-1.0f / 32768.0f)},
        ConversionCase{"S24Min", SampleFormat::S24, {0x00, 0x00, 0x80}, Bits(-1.0f)},
        ConversionCase{
            "S24Max", SampleFormat::S24, {0xFF, 0xFF, 0x7F}, Bits(8388607.0f / 8388608.0f)},
        ConversionCase{
            "S24ByteOrder", SampleFormat::S24, {0x03, 0x02, 0x01}, Bits(66051.0f / 8388608.0f)},
        // Bit 23 set with the rest clear of the top: sign extension, not a large positive.
        ConversionCase{
            "S24MinusOne", SampleFormat::S24, {0xFF, 0xFF, 0xFF}, Bits(-1.0f / 8388608.0f)},
        ConversionCase{"S32Min",
                       SampleFormat::S32,
                       {0x00, 0x00, 0x00, 0x80},
                       Bits(-0.99999988079071044921875f)},
        ConversionCase{"S32Max",
                       SampleFormat::S32,
                       {0xFF, 0xFF, 0xFF, 0x7F},
                       Bits(0.99999988079071044921875f)},
        ConversionCase{
            "S32Half", SampleFormat::S32, {0x00, 0x00, 0x00, 0x40}, Bits(0.4999999403953552f)},
        ConversionCase{"S32ByteOrder",
                       SampleFormat::S32,
                       {0x78, 0x56, 0x34, 0x12},
                       Bits(0.14222221076488495f)},
        ConversionCase{"F32OneAndHalf", SampleFormat::F32, {0x00, 0x00, 0xC0, 0x3F}, Bits(1.5f)},
        ConversionCase{"F32MinusTwo", SampleFormat::F32, {0x00, 0x00, 0x00, 0xC0}, Bits(-2.0f)},
        ConversionCase{"F32Infinity", SampleFormat::F32, {0x00, 0x00, 0x80, 0x7F}, 0x7F800000},
        // A signalling NaN keeps its payload and stays signalling.
        ConversionCase{"F32SignallingNaN", SampleFormat::F32, {0x01, 0x00, 0xA0, 0x7F}, 0x7FA00001},
        ConversionCase{"F32NegativeNaN", SampleFormat::F32, {0x34, 0x12, 0xC0, 0xFF}, 0xFFC01234},
        ConversionCase{"F32NegativeZero", SampleFormat::F32, {0x00, 0x00, 0x00, 0x80}, 0x80000000},
        ConversionCase{"F32Subnormal", SampleFormat::F32, {0x01, 0x00, 0x00, 0x00}, 0x00000001}),
    [](const testing::TestParamInfo<ConversionCase>& testInfo) { return testInfo.param.name; });

struct ReaderCase {
  const char* name;
  PcmReader reader;
  SampleFormat format;
  int channels;
  unsigned request;
};

// Every reader asks for exactly 1024 whole frames in one Read, whatever the source holds.
TEST(PcmReaders, EachCallIssuesOneReadOfExactlyOneBlock) {
  const ReaderCase cases[] = {
      {"ReadU8Mono", rorovidu::ReadU8Mono, SampleFormat::U8, 1, 1024},
      {"ReadU8Stereo", rorovidu::ReadU8Stereo, SampleFormat::U8, 2, 2048},
      {"ReadU8Multi", rorovidu::ReadU8Multi, SampleFormat::U8, 3, 3072},
      {"ReadS16Mono", rorovidu::ReadS16Mono, SampleFormat::S16, 1, 2048},
      {"ReadS16Stereo", rorovidu::ReadS16Stereo, SampleFormat::S16, 2, 4096},
      {"ReadS16Multi", rorovidu::ReadS16Multi, SampleFormat::S16, 7, 14336},
      {"ReadS24Mono", rorovidu::ReadS24Mono, SampleFormat::S24, 1, 3072},
      {"ReadS24Stereo", rorovidu::ReadS24Stereo, SampleFormat::S24, 2, 6144},
      {"ReadS24Multi", rorovidu::ReadS24Multi, SampleFormat::S24, 3, 9216},
      {"ReadS32Mono", rorovidu::ReadS32Mono, SampleFormat::S32, 1, 4096},
      {"ReadS32Stereo", rorovidu::ReadS32Stereo, SampleFormat::S32, 2, 8192},
      {"ReadS32Multi", rorovidu::ReadS32Multi, SampleFormat::S32, 5, 20480},
      {"ReadF32Mono", rorovidu::ReadF32Mono, SampleFormat::F32, 1, 4096},
      {"ReadF32Stereo", rorovidu::ReadF32Stereo, SampleFormat::F32, 2, 8192},
      {"ReadF32Multi", rorovidu::ReadF32Multi, SampleFormat::F32, 8, 32768},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Two and a half blocks, so a reader asking for more than one block would get it.
    std::vector<std::uint8_t> pcm(c.request * 5 / 2);
    MemorySource source(support::FormatOf(c.format, c.channels, 48000), pcm);
    PcmWorkArea work(c.channels);
    ChannelBuffers buffers(c.channels);

    EXPECT_EQ(c.reader(&source, buffers.data(), c.channels, work), kBlock);
    EXPECT_EQ(source.readRequests(), std::vector<VssULong>{c.request});
    EXPECT_TRUE(buffers.WrittenOnly(kBlock, c.channels));
  }
}

// The index rule picks the named reader for every accepted format, however many channels.
TEST(PcmReaders, TableIndexRuleReachesTheNamedReader) {
  struct IndexCase {
    unsigned tag, bits, channels;
    int index;
    PcmReader reader;
  };
  const IndexCase cases[] = {
      {1, 8, 3, 3, rorovidu::ReadU8Multi},        {1, 8, 1, 4, rorovidu::ReadU8Mono},
      {1, 8, 2, 5, rorovidu::ReadU8Stereo},       {1, 16, 6, 6, rorovidu::ReadS16Multi},
      {1, 16, 1, 7, rorovidu::ReadS16Mono},       {1, 16, 2, 8, rorovidu::ReadS16Stereo},
      {1, 24, 255, 9, rorovidu::ReadS24Multi},    {1, 24, 1, 10, rorovidu::ReadS24Mono},
      {1, 24, 2, 11, rorovidu::ReadS24Stereo},    {1, 32, 4, 12, rorovidu::ReadS32Multi},
      {1, 32, 1, 13, rorovidu::ReadS32Mono},      {1, 32, 2, 14, rorovidu::ReadS32Stereo},
      {3, 32, 65535, 15, rorovidu::ReadF32Multi}, {3, 32, 1, 16, rorovidu::ReadF32Mono},
      {3, 32, 2, 17, rorovidu::ReadF32Stereo},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "tag " << c.tag << ", " << c.bits << " bits, " << c.channels << " channels");
    const int index = PcmReaderIndex(c.tag, c.bits, c.channels);
    ASSERT_EQ(index, c.index);
    EXPECT_EQ(PcmReaderTable[index], c.reader);
  }
  EXPECT_EQ(PcmReaderTable[0], nullptr);
  EXPECT_EQ(PcmReaderTable[1], nullptr);
  EXPECT_EQ(PcmReaderTable[2], nullptr);
}

// 1500 frames come out as a full block, the rest, then the end; a call after the end reads
// again rather than remembering it. An empty source ends at once and leaves the buffers alone.
TEST(PcmReaders, BlocksFollowTheInputToItsEndAndReadAgainAfterIt) {
  for (SampleFormat format : kAllFormats) {
    for (int channels : kLayouts) {
      SCOPED_TRACE(Describe(format, channels));
      const int frameBytes = FrameBytes(format, channels);
      ReaderRig rig(format, channels, std::vector<std::uint8_t>(1500 * frameBytes));
      for (int expected : {1024, 476, 0, 0}) {
        ChannelBuffers buffers(channels);
        EXPECT_EQ(rig.Read(buffers), expected);
        EXPECT_TRUE(buffers.WrittenOnly(expected, channels));
      }
      EXPECT_EQ(rig.source.readRequests().size(), 4u);
      EXPECT_EQ(rig.source.position(), 1500u * frameBytes);

      ReaderRig empty(format, channels, {});
      ChannelBuffers buffers(channels);
      EXPECT_EQ(empty.Read(buffers), 0);
      EXPECT_TRUE(buffers.WrittenOnly(0, channels));
      EXPECT_EQ(empty.source.readRequests().size(), 1u);
    }
  }
}

// A source that reports no count at all must end the input, not leave a stale count behind.
TEST(PcmReaders, SourceThatStoresNoCountEndsTheInput) {
  class SilentSource : public VSSAudioSource {
   public:
    VssULong Rewind() override { return 0; }
    VssULong GetLength(std::int64_t*) override { return 0; }
    VssULong GetFormat(VSSWaveFormat*) override { return 0; }
    VssULong Read(void*, VssULong, VssULong*) override { return 0; }
  };
  for (SampleFormat format : kAllFormats) {
    for (int channels : kLayouts) {
      SCOPED_TRACE(Describe(format, channels));
      SilentSource source;
      PcmWorkArea work(channels);
      ChannelBuffers buffers(channels);
      EXPECT_EQ(ReaderFor(format, channels)(&source, buffers.data(), channels, work), 0);
      EXPECT_TRUE(buffers.WrittenOnly(0, channels));
    }
  }
}

TEST(PcmReaders, TrailingPartialFrameIsDropped) {
  ReaderRig rig(SampleFormat::S16, 2, std::vector<std::uint8_t>(4098, 0x11));
  ChannelBuffers first(2);
  EXPECT_EQ(rig.Read(first), 1024);
  EXPECT_TRUE(first.WrittenOnly(1024, 2));
  ChannelBuffers second(2);
  EXPECT_EQ(rig.Read(second), 0);
  EXPECT_TRUE(second.WrittenOnly(0, 2));
  EXPECT_EQ(rig.source.readRequests(), (std::vector<VssULong>{4096, 4096}));
}

// Bytes of a partial frame are not carried into the next call: the next frame starts wherever
// the source resumes.
TEST(PcmReaders, PartialFrameBytesAreNotKeptForTheNextCall) {
  ReaderRig rig(SampleFormat::U8, 2, {0x00, 0x40, 0x80, 0xC0, 0xFF, 0x20});
  rig.source.SetMaxBytesPerRead(3);
  ChannelBuffers first(2);
  ASSERT_EQ(rig.Read(first), 1);
  EXPECT_EQ(first.at(0, 0), -1.0f);
  EXPECT_EQ(first.at(1, 0), -0.5f);
  EXPECT_TRUE(first.WrittenOnly(1, 2));

  ChannelBuffers second(2);
  ASSERT_EQ(rig.Read(second), 1);
  EXPECT_EQ(second.at(0, 0), 0.5f);
  EXPECT_EQ(second.at(1, 0), 0.9921875f);
  EXPECT_TRUE(second.WrittenOnly(1, 2));
}

// A source that hands out less than a block gives short blocks of whole frames until it runs dry.
TEST(PcmReaders, ShortReadsGiveShortBlocks) {
  struct ShortReadCase {
    SampleFormat format;
    int channels;
    int totalFrames;
    VssULong maxBytes;
    std::vector<int> blocks;
    // The readers that read straight into channel 0's buffer leave a partial frame's bytes in
    // the element after the last frame; the pass never looks there.
    int spill = 0;
  };
  const ShortReadCase cases[] = {
      {SampleFormat::S16, 1, 1200, 1001, {500, 500, 199, 0}},
      {SampleFormat::S24, 2, 250, 600, {100, 100, 50, 0}},
      {SampleFormat::S32, 1, 300, 130, {32, 32, 32, 32, 32, 32, 32, 32, 32, 7, 0}, 1},
      {SampleFormat::S32, 2, 300, 1030, {128, 128, 42, 0}},
      {SampleFormat::F32, 1, 40, 20, {5, 5, 5, 5, 5, 5, 5, 5, 0}},
      {SampleFormat::F32, 1, 30, 50, {12, 12, 5, 0}, 1},
      {SampleFormat::F32, 3, 100, 1000, {83, 16, 0}},
      {SampleFormat::U8, 5, 7, 7, {1, 1, 1, 1, 1, 0}},
  };
  for (const ShortReadCase& c : cases) {
    SCOPED_TRACE(Describe(c.format, c.channels));
    const int frameBytes = FrameBytes(c.format, c.channels);
    ReaderRig rig(c.format, c.channels, std::vector<std::uint8_t>(c.totalFrames * frameBytes));
    rig.source.SetMaxBytesPerRead(c.maxBytes);
    std::vector<int> blocks;
    int frames = 0;
    do {
      ChannelBuffers buffers(c.channels);
      frames = rig.Read(buffers);
      EXPECT_TRUE(buffers.WrittenOnly(frames + c.spill, c.channels));
      blocks.push_back(frames);
    } while (frames != 0 && blocks.size() < 20);
    EXPECT_EQ(blocks, c.blocks);
  }
}

// Each Vorbis channel, by the WAVE channel it must carry: Vorbis puts the centre between the
// front pair and the LFE last for 3 to 8 channels; other counts keep their order.
struct OrderCase {
  int channels;
  std::vector<int> vorbisCarries;
};

const OrderCase kOrderCases[] = {
    {3, {0, 2, 1}},
    {4, {0, 1, 2, 3}},
    {5, {0, 2, 1, 3, 4}},
    {6, {0, 2, 1, 4, 5, 3}},
    {7, {0, 2, 1, 5, 6, 4, 3}},
    {8, {0, 2, 1, 6, 7, 4, 5, 3}},
    {9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
};

// A value exact in 8 bits and distinct for every WAVE channel and nearby frame.
double Pattern(int frame, int waveChannel) {
  return ((waveChannel * 11 + frame) % 120 - 60) / 128.0;
}

TEST(PcmReaders, MultiReadersDeinterleaveIntoVorbisOrder) {
  constexpr int kFrames = 300;
  for (const OrderCase& c : kOrderCases) {
    std::vector<double> interleaved;
    for (int i = 0; i < kFrames; ++i) {
      for (int ch = 0; ch < c.channels; ++ch)
        interleaved.push_back(Pattern(i, ch));
    }
    for (SampleFormat format : kAllFormats) {
      SCOPED_TRACE(Describe(format, c.channels));
      ReaderRig rig(format, c.channels, support::PackSamples(format, interleaved));
      ChannelBuffers buffers(c.channels);
      ASSERT_EQ(rig.Read(buffers), kFrames);
      for (int v = 0; v < c.channels; ++v) {
        for (int i = 0; i < kFrames; ++i) {
          // 32-bit integers do not divide back exactly; the pattern steps by 1/128.
          ASSERT_NEAR(buffers.at(v, i), Pattern(i, c.vorbisCarries[v]), 1e-6)
              << "Vorbis channel " << v << " frame " << i;
        }
      }
      EXPECT_TRUE(buffers.WrittenOnly(kFrames, c.channels));
    }
  }
}

}  // namespace
