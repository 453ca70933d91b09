/*
 * Runs whole encoding passes from an in-memory PCM source into an in-memory stream, then checks
 * the returned status, the bytes written and the calls made on both ends. The fixture sets up the
 * settings path and counts live allocations around each test, so a leaked settings record fails
 * whichever test caused it. Most tests go through a helper that creates an encoder, runs one pass
 * and destroys it. Mode 0 writes bare Ogg and mode 2 wraps the Ogg data in a RIFF container, and
 * many tests run in both. Failures are injected through the source, the stream, the progress
 * callback or the allocator.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "framework/host_control.h"
#include "ogg_reading.h"
#include "settings/encoder_cfg.h"
#include "settings/settings_path.h"
#include "support/encoder_object.h"
#include "support/memory_source.h"
#include "support/memory_stream.h"
#include "support/pcm_builder.h"
#include "support/temp_settings_folder.h"
#include "vss/core.h"
#include "vss/create_info.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace {

using support::EncoderObject;
using support::MakeFormat;
using support::MemorySource;
using support::MemoryStream;
using support::SampleFormat;

constexpr std::uint32_t kRate = 44100;
// The stream hands this status back for a refused write, and the pass must return it unchanged.
constexpr VssULong kWriteFailure = 0x1234;

MemorySource ToneSource(SampleFormat format, int channels, int frames) {
  return MemorySource(support::FormatOf(format, channels, kRate),
                      support::PackSamples(format, support::MakeTones(channels, frames, kRate)));
}

// Noise, unlike the tones, fills Ogg pages within a few reads.
MemorySource NoiseSource(int channels, int frames) {
  // The fixed seed gives the same noise on each run, so page boundaries don't shift between runs.
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> value(-0.5, 0.5);
  std::vector<double> samples(static_cast<std::size_t>(channels) * frames);
  for (double& sample : samples)
    sample = value(generator);
  return MemorySource(support::FormatOf(SampleFormat::S16, channels, kRate),
                      support::PackSamples(SampleFormat::S16, samples));
}

// Records every progress report; answers nonzero at the report numbered `stopAt` (1-based).
struct ProgressRecorder {
  std::vector<std::int64_t> reports;
  std::size_t stopAt = 0;

  // The callback has no object of its own, so CreateOver passes the recorder's address as the
  // integer `data` and it is cast back here. The recorder must outlive the pass.
  static VssULong Report(std::uintptr_t data, std::int64_t bytesDone) {
    auto* recorder = reinterpret_cast<ProgressRecorder*>(data);
    recorder->reports.push_back(bytesDone);
    // The report is counted before the comparison, so the size is at least 1 and a `stopAt` of 0
    // never cancels.
    return recorder->reports.size() == recorder->stopAt ? 1 : 0;
  }
};

// What the host may hand over besides source and stream. A null member means the host gave
// nothing, and all the pointers are borrowed.
struct Host {
  VorbisEncParam* param = nullptr;
  const VSSTrackInfo* trackInfo = nullptr;
  ProgressRecorder* progress = nullptr;
};

class PassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rorovidu::BuildSettingsPath();
    // The count is taken after the path is built, so only allocations made from here on have to be
    // released by the end of the test.
    baseline_ = CoreLiveAllocations();
  }
  void TearDown() override {
    // Lifts a simulated shortage even when an assertion ended the test early, so it can't spill
    // over into the next test.
    CoreFailAllocationsAfter(-1);
    EXPECT_EQ(CoreLiveAllocations(), baseline_) << "a settings record was not released";
  }

  static void CreateOver(EncoderObject& encoder, MemorySource& source, MemoryStream& stream,
                         Host host = {}) {
    VSSEncoderCreateInfo info{kFourCC_VSSE,
                              sizeof(VSSEncoderCreateInfo),
                              0,
                              &source,
                              &stream,
                              host.param,
                              host.trackInfo,
                              host.progress != nullptr ? ProgressRecorder::Report : nullptr,
                              reinterpret_cast<std::uintptr_t>(host.progress)};
    // A fatal assertion works only in a function returning void, and it leaves just this helper;
    // the calling test carries on after it.
    ASSERT_EQ(encoder.Create(&info), VSS_OK);
  }

  // One pass over `source` into a fresh stream.
  static VssULong Encode(VssULong mode, MemorySource& source, MemoryStream& stream,
                         Host host = {}) {
    // The encoder is local, so it is already destroyed when the status comes back. Allocation
    // counts compared after this call therefore cover its destructor too.
    EncoderObject encoder(mode);
    CreateOver(encoder, source, stream, host);
    return encoder.ProcessData();
  }

  // As a member it is constructed before SetUp runs, so the temporary folder exists when the
  // settings path is built, and each test gets its own.
  support::TempSettingsFolder folder_;

 private:
  long baseline_ = 0;
};

// Page checks need bare Ogg data, so in RIFF mode the container is stripped first. The result is a
// copy and may outlive the stream.
std::vector<std::uint8_t> OggOf(VssULong mode, const MemoryStream& stream) {
  return mode == 0 ? stream.bytes() : oggread::RiffOggData(stream.bytes());
}

std::string ModeName(VssULong mode) {
  return mode == 0 ? "Plain" : "Riff";
}

TEST_F(PassTest, RefusesBeforeCreateWithoutTouchingSourceOrStream) {
  for (VssULong mode : {0u, 2u}) {
    MemorySource source = ToneSource(SampleFormat::S16, 2, 1024);
    MemoryStream stream;
    EncoderObject encoder(mode);
    EXPECT_EQ(encoder.ProcessData(), VSS_ERR_NOT_CREATED) << ModeName(mode);
    // With no Create there is no source or stream to use, so the refusal must come before any call
    // that would need them.
    EXPECT_EQ(source.getFormatCalls(), 0);
    EXPECT_TRUE(source.readRequests().empty());
    EXPECT_EQ(stream.writeCalls(), 0);
  }
  // TearDown checks that the record loaded from Encoder.cfg went back.
}

struct StatusCase {
  const char* name;
  VSSWaveFormat format;
  // What the source answers when asked for its format. A nonzero value must come back from the
  // pass as it is, while 0 lets the pass go on to judge `format`.
  VssULong formatResult;
  VssULong status;
  // The format passes and the library refuses the set-up, after the RIFF header was reserved.
  bool refusedByLibrary;
};
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class PassStatusTest : public PassTest,
                       public ::testing::WithParamInterface<std::tuple<StatusCase, VssULong>> {};

TEST_P(PassStatusTest, EndsBeforeAnyPage) {
  const auto& [c, mode] = GetParam();
  // The source does hold 4096 bytes, so an empty request list shows that the pass gave up before
  // reading, not that there was nothing to read.
  MemorySource source(c.format, std::vector<std::uint8_t>(4096, 0));
  source.SetFormatResult(c.formatResult);
  MemoryStream stream;
  EXPECT_EQ(Encode(mode, source, stream), c.status);
  EXPECT_EQ(source.getFormatCalls(), 1);
  EXPECT_TRUE(source.readRequests().empty());

  // A format refused by the pass itself leaves even a RIFF stream untouched. Only a refusal by the
  // library comes late enough for the container header to be there already.
  if (mode == 0 || !c.refusedByLibrary) {
    EXPECT_EQ(stream.writeCalls(), 0);
    return;
  }
  // Only the container, with no Ogg data in it.
  EXPECT_EQ(stream.bytes().size(), oggread::kRiffHeaderSize);
  const oggread::RiffHeader header = oggread::ReadRiffHeader(stream.bytes());
  EXPECT_EQ(header.riff, "RIFF");
  EXPECT_EQ(header.channels, c.format.channels);
  EXPECT_EQ(header.rate, c.format.samplesPerSec);
  // The channels and rate are those of the refused format, while the frame and data counts stay 0
  // because no audio was encoded.
  EXPECT_EQ(header.frames, 0u);
  EXPECT_EQ(header.dataSize, 0u);
}

const VSSWaveFormat kStereo16 = MakeFormat(kWaveFormatPcm, 2, kRate, 16);

// Combine runs each of the 13 inputs in both modes, 26 tests in all. The status 0x80000007 has its
// top bit set, which shows that a large value passes through unaltered.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PassStatusTest,
    ::testing::Combine(
        ::testing::Values(
            StatusCase{"GetFormatFails", kStereo16, 5, 5, false},
            StatusCase{"GetFormatFailsHighStatus", kStereo16, 0x80000007u, 0x80000007u, false},
            StatusCase{"Float24Bits", MakeFormat(kWaveFormatIeeeFloat, 2, kRate, 24), 0,
                       VSS_ERR_BAD_FORMAT, false},
            StatusCase{"Float16Bits", MakeFormat(kWaveFormatIeeeFloat, 2, kRate, 16), 0,
                       VSS_ERR_BAD_FORMAT, false},
            StatusCase{"Float8Bits", MakeFormat(kWaveFormatIeeeFloat, 1, kRate, 8), 0,
                       VSS_ERR_BAD_FORMAT, false},
            StatusCase{"Float64Bits", MakeFormat(kWaveFormatIeeeFloat, 2, kRate, 64), 0,
                       VSS_ERR_BAD_FORMAT, false},
            StatusCase{"Int12Bits", MakeFormat(kWaveFormatPcm, 2, kRate, 12), 0, VSS_ERR_BAD_FORMAT,
                       false},
            StatusCase{"Int0Bits", MakeFormat(kWaveFormatPcm, 2, kRate, 0), 0, VSS_ERR_BAD_FORMAT,
                       false},
            StatusCase{"Extensible16Bits", MakeFormat(kWaveFormatExtensible, 2, kRate, 16), 0,
                       VSS_ERR_BAD_FORMAT, false},
            StatusCase{"Extensible32Bits", MakeFormat(kWaveFormatExtensible, 2, kRate, 32), 0,
                       VSS_ERR_BAD_FORMAT, false},
            StatusCase{"NoChannels", MakeFormat(kWaveFormatPcm, 0, kRate, 16), 0,
                       VSS_ERR_BAD_FORMAT, false},
            StatusCase{"RateZero", MakeFormat(kWaveFormatPcm, 2, 0, 16), 0, VSS_ERR_ENCODER_SETUP,
                       true},
            StatusCase{"Rate400k", MakeFormat(kWaveFormatPcm, 1, 400000, 16), 0,
                       VSS_ERR_ENCODER_SETUP, true}),
        ::testing::Values(0u, 2u)),
    [](const auto& testInfo) {
      // Joins the case and the mode, such as "RateZeroRiff", which keeps the names unique across
      // both modes.
      return std::string(std::get<0>(testInfo.param).name) + ModeName(std::get<1>(testInfo.param));
    });

TEST_F(PassTest, SettingsComeFromEncoderCfgWhenTheHostGaveNone) {
  folder_.writeCfg("[aotuvEncoder]\nBitrate=96\n");
  MemorySource source = ToneSource(SampleFormat::S16, 2, 4096);
  MemoryStream stream;
  ASSERT_EQ(Encode(0, source, stream), VSS_OK);
  // The file gives kilobits per second and the Vorbis header bits per second, so 96 becomes 96000.
  EXPECT_EQ(oggread::Decode(stream.bytes()).nominalBitrate, 96000);
}

TEST_F(PassTest, HostSettingsAreUsedAndNeverReleased) {
  folder_.writeCfg("[aotuvEncoder]\nBitrate=96\n");
  VorbisEncParam* param = rorovidu::ReadEncoderCfg();
  ASSERT_NE(param, nullptr);
  // The value differs from the 96 in the file, so a nominal bitrate of 160000 proves that the
  // host's record won.
  param->Bitrate = 160;
  param->MaxBitrate = 352;
  // Taken while the host's record is live. A pass that released the record would lower the count,
  // and one that leaked a record of its own would raise it.
  const long live = CoreLiveAllocations();

  MemorySource source = ToneSource(SampleFormat::S16, 2, 4096);
  MemoryStream stream;
  ASSERT_EQ(Encode(0, source, stream, {param}), VSS_OK);
  EXPECT_EQ(oggread::Decode(stream.bytes()).nominalBitrate, 160000);
  EXPECT_EQ(CoreLiveAllocations(), live);

  // The early ends, too, leave the host's record alone.
  MemorySource badFormat(MakeFormat(kWaveFormatPcm, 0, kRate, 16), {});
  MemoryStream unused;
  EXPECT_EQ(Encode(2, badFormat, unused, {param}), VSS_ERR_BAD_FORMAT);
  // Cancels at the first report, which covers the end of a pass that has set up the library but
  // read no input.
  ProgressRecorder cancel{{}, 1};
  EXPECT_EQ(Encode(2, source, unused, {param, nullptr, &cancel}), VSS_OK);
  EXPECT_EQ(CoreLiveAllocations(), live);
  EXPECT_EQ(param->Bitrate, 160);
  // The record is still the test's own and has to go back before TearDown compares the count with
  // the baseline.
  CoreFree(param);
}

// A host may hand in a record that no Encoder.cfg could produce. A hard minimum far above the
// nominal bitrate, with a maximum below it, once had the library pad every packet: megabytes of
// output for a few dozen samples.
TEST_F(PassTest, RecordsNoEncoderCfgCouldHoldStillGiveASmallStream) {
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  constexpr int kMin = std::numeric_limits<std::int32_t>::min();
  // The hard-limit flag appears in the rows that set a minimum above the maximum; the last row
  // leaves it out and tests an extreme quality alone.
  constexpr std::uint32_t kHard = FlagChannelCoupling | FlagHardLimit;
  struct Case {
    const char* name;
    std::uint32_t flags;
    int bitrate, quality, cutoff, minBitrate, maxBitrate;
  };
  const Case cases[] = {
      {"hard minimum at the top, maximum at the bottom", kHard, 128, 40, -1, kMax, kMin + 1},
      {"the same at bitrate 0", kHard, 0, 40, -1, kMax, kMin},
      {"hard minimum of 335,000 kbps, maximum of 0", kHard | FlagBitrateLimit, 128, 40, -1, 335000,
       0},
      {"cut-off and limits far out of range", kHard | FlagBitrateLimit, 96, 40, kMax, kMax, kMin},
      {"quality mode with hard limits", kHard, -1, 40, -1, kMax, kMin},
      {"quality far outside the dialog's range", FlagChannelCoupling, -1, kMax, -1, 48, 352},
  };
  // So few frames should give little more than the header packets, which makes padding stand out
  // against the size limit below.
  constexpr int kFrames = 66;
  for (const Case& c : cases) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", channels " + std::to_string(channels));
      VorbisEncParam param{kFourCC_ABFW, sizeof(VorbisEncParam), c.flags,     c.bitrate, c.quality,
                           c.cutoff,     c.minBitrate,           c.maxBitrate};
      // A snapshot to compare with afterwards: the pass may clamp values for its own use but must
      // not write them back into the host's record.
      const VorbisEncParam given = param;
      MemorySource source(support::FormatOf(SampleFormat::S16, channels, 22050),
                          std::vector<std::uint8_t>(std::size_t{2} * channels * kFrames, 7));
      MemoryStream stream;
      ASSERT_EQ(Encode(0, source, stream, {&param}), VSS_OK);
      // The limit is 65536 bytes. The input is only 2 * 66 = 132 bytes per channel, so the headers
      // make up most of a sound result.
      EXPECT_LT(stream.bytes().size(), 64u << 10);
      const oggread::Decoded decoded = oggread::Decode(stream.bytes());
      ASSERT_TRUE(decoded.opened);
      // The decoded length must match to the frame, so extreme settings may change the quality but
      // not how much audio comes out.
      EXPECT_EQ(decoded.samples[0].size(), std::size_t{kFrames});
      EXPECT_EQ(std::memcmp(&param, &given, sizeof param), 0) << "the host's record was changed";
    }
  }
}

TEST_F(PassTest, NoRoomForASettingsRecordStopsBeforeTheInput) {
  MemorySource source = ToneSource(SampleFormat::S16, 2, 1024);
  MemoryStream stream;
  EncoderObject encoder;
  CreateOver(encoder, source, stream);
  // Armed only after Create has succeeded, so the first allocation to fail is one made inside
  // ProcessData.
  CoreFailAllocationsAfter(0);
  EXPECT_EQ(encoder.ProcessData(), VSS_ERR_BAD_PARAM);
  // Lifted before the checks, so the simulated shortage covers nothing but the pass.
  CoreFailAllocationsAfter(-1);
  EXPECT_EQ(source.getFormatCalls(), 0);
  EXPECT_EQ(stream.writeCalls(), 0);
}

struct ProgressCase {
  const char* name;
  SampleFormat format;
  int channels;
  std::vector<std::int64_t> reports;
};
void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.name;
}

class PassProgressTest : public PassTest, public ::testing::WithParamInterface<ProgressCase> {};

// 40 full reads: reports come before cycles 1, 17 and 33, and none after the last cycle.
TEST_P(PassProgressTest, ReportsInputBytesEverySixteenCycles) {
  // Each cycle reads 1024 frames, so 16 cycles of 16-bit stereo are 16 * 1024 * 4 = 65536 bytes.
  // For 24-bit mono the step is 16 * 1024 * 3 = 49152, and for six 8-bit channels 16 * 1024 * 6 =
  // 98304.
  const ProgressCase& c = GetParam();
  MemorySource source = ToneSource(c.format, c.channels, 40 * 1024);
  MemoryStream stream;
  ProgressRecorder recorder;
  ASSERT_EQ(Encode(0, source, stream, {nullptr, nullptr, &recorder}), VSS_OK);
  EXPECT_EQ(recorder.reports, c.reports);
  // The last report falls well short of the end, so this checks separately that the whole input
  // was taken: 163840 bytes for 16-bit stereo.
  EXPECT_EQ(source.position(), 40u * 1024 * c.channels * support::BitsOf(c.format) / 8);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PassProgressTest,
    ::testing::Values(ProgressCase{"Stereo16", SampleFormat::S16, 2, {0, 65536, 131072}},
                      ProgressCase{"Mono24", SampleFormat::S24, 1, {0, 49152, 98304}},
                      ProgressCase{"Six8", SampleFormat::U8, 6, {0, 98304, 196608}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

class PassModeTest : public PassTest, public ::testing::WithParamInterface<VssULong> {};

// The first report comes before the first read, so a cancel there leaves only the three Vorbis
// header packets. It counts as a normal end and returns VSS_OK.
TEST_P(PassModeTest, CancelAtTheFirstReportWritesTheHeaderPagesOnly) {
  const VssULong mode = GetParam();
  MemorySource source = ToneSource(SampleFormat::S16, 2, 8192);
  MemoryStream stream;
  ProgressRecorder recorder{{}, 1};
  EXPECT_EQ(Encode(mode, source, stream, {nullptr, nullptr, &recorder}), VSS_OK);
  EXPECT_TRUE(source.readRequests().empty());

  const auto ogg = OggOf(mode, stream);
  const auto pages = oggread::Pages(ogg);
  // The identification header must sit alone on the first page, so the other two header packets
  // need at least one more.
  ASSERT_GE(pages.size(), 2u);
  EXPECT_TRUE(pages.front().bos);
  int packets = 0;
  for (const auto& page : pages) {
    EXPECT_FALSE(page.eos);
    EXPECT_EQ(page.granule, 0);
    // Counts packets by the page they end on, so a codebook packet that spans several pages is
    // still counted once.
    packets += page.packetsEnded;
  }
  EXPECT_EQ(packets, 3);
  // Whole pages and nothing else, but for the pad byte that evens out a RIFF data chunk.
  const std::size_t pageBytes = oggread::TotalBytes(pages);
  // RIFF chunks are padded to an even length: 4001 bytes of pages would take 4002 in the
  // container, while plain Ogg gets no padding.
  EXPECT_EQ(ogg.size(), mode == 0 ? pageBytes : pageBytes + (pageBytes & 1));
  if (mode != 0) {
    EXPECT_EQ(oggread::ReadRiffHeader(stream.bytes()).frames, 0u);
  }
}

TEST_P(PassModeTest, CancelLaterDropsWhatTheLibraryStillHolds) {
  const VssULong mode = GetParam();
  MemorySource source = NoiseSource(2, 40 * 1024);
  MemoryStream stream;
  // The third report comes before cycle 33, so exactly 32 reads have been made when the pass
  // stops.
  ProgressRecorder recorder{{}, 3};
  EXPECT_EQ(Encode(mode, source, stream, {nullptr, nullptr, &recorder}), VSS_OK);
  EXPECT_EQ(source.readRequests().size(), 32u);
  const auto pages = oggread::Pages(OggOf(mode, stream));
  ASSERT_FALSE(pages.empty());
  // The library is never told that the input ended, so no page carries the end mark. The positive
  // granule position shows that some audio pages were written before the cancel.
  EXPECT_FALSE(pages.back().eos);
  EXPECT_GT(pages.back().granule, 0);
  if (mode != 0) {
    // The container counts the frames read, 32 * 1024 = 32768, including those whose packets never
    // reached a page.
    EXPECT_EQ(oggread::ReadRiffHeader(stream.bytes()).frames, 32u * 1024);
  }
}

TEST_P(PassModeTest, EmptyInputStillEndsWithTheEndOfStreamPage) {
  const VssULong mode = GetParam();
  MemorySource source(kStereo16, {});
  MemoryStream stream;
  EXPECT_EQ(Encode(mode, source, stream), VSS_OK);
  // The pass learns that the input is empty only by asking for data, so at least one request is
  // expected.
  EXPECT_FALSE(source.readRequests().empty());

  const auto ogg = OggOf(mode, stream);
  const auto pages = oggread::Pages(ogg);
  // Two or more pages hold the headers and one more carries the end mark, and the result still
  // opens as a valid stream without samples.
  ASSERT_GE(pages.size(), 3u);
  EXPECT_TRUE(pages.back().eos);
  const oggread::Decoded decoded = oggread::Decode(ogg);
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.channels, 2);
  EXPECT_TRUE(decoded.samples[0].empty());
  if (mode != 0) {
    EXPECT_EQ(oggread::ReadRiffHeader(stream.bytes()).frames, 0u);
  }
}

// Without a progress callback nothing is reported and nothing cancels: every frame is read.
TEST_P(PassModeTest, ShortLastReadIsEncodedToTheFrame) {
  const VssULong mode = GetParam();
  MemorySource source = ToneSource(SampleFormat::S16, 2, 1500);
  MemoryStream stream;
  EXPECT_EQ(Encode(mode, source, stream), VSS_OK);
  EXPECT_EQ(source.position(), 1500u * 4);
  // The 1500 frames arrive as 1024, then 476, then none, so at least three requests are needed.
  // Each still asks for the full 1024 * 4 = 4096 bytes.
  ASSERT_GE(source.readRequests().size(), 3u);
  for (VssULong request : source.readRequests())
    EXPECT_EQ(request, 4096u);

  const oggread::Decoded decoded = oggread::Decode(OggOf(mode, stream));
  ASSERT_TRUE(decoded.opened);
  // The library codes in whole blocks, so only the position on the last page lets the decoder cut
  // the tail back to exactly 1500 frames.
  EXPECT_EQ(decoded.samples[0].size(), 1500u);
  if (mode != 0) {
    EXPECT_EQ(oggread::ReadRiffHeader(stream.bytes()).frames, 1500u);
  }
}

TEST_P(PassModeTest, PassCanRunAgainAndReadsOnFromWhereTheSourceStands) {
  const VssULong mode = GetParam();
  MemorySource source = ToneSource(SampleFormat::S16, 1, 1500);
  MemoryStream first;
  MemoryStream second;
  // One object serves both passes, so this also shows that the first leaves no state behind that
  // would spoil the second.
  EncoderObject encoder(mode);
  CreateOver(encoder, source, first);
  ASSERT_EQ(encoder.ProcessData(), VSS_OK);
  // The host may point the object at a new stream; the source is exhausted by now.
  CreateOver(encoder, source, second);
  ASSERT_EQ(encoder.ProcessData(), VSS_OK);
  EXPECT_EQ(oggread::Decode(OggOf(mode, first)).samples[0].size(), 1500u);
  const oggread::Decoded again = oggread::Decode(OggOf(mode, second));
  ASSERT_TRUE(again.opened);
  // The source isn't rewound between passes, so the second finds nothing to read, yet still writes
  // a complete stream of its own.
  EXPECT_TRUE(again.samples[0].empty());
}

INSTANTIATE_TEST_SUITE_P(Both, PassModeTest, ::testing::Values(0u, 2u),
                         [](const auto& testInfo) { return ModeName(testInfo.param); });

// Each page goes out as two writes, header then body, and either may be refused. The last value
// refuses all writes from the first on.
enum class FailingWrite { FirstHeader, FirstBody, LastHeader, LastBody, Every };

struct WriteFailureCase {
  const char* name;
  FailingWrite which;
};
void PrintTo(const WriteFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class PassWriteFailureTest
    : public PassTest,
      public ::testing::WithParamInterface<std::tuple<WriteFailureCase, VssULong>> {};

TEST_P(PassWriteFailureTest, FirstRefusedWriteEndsThePassWithItsStatus) {
  const auto& [c, mode] = GetParam();
  const bool riff = mode != 0;

  // A clean run of the same input tells which write carries which page.
  MemorySource cleanSource = ToneSource(SampleFormat::S16, 2, 20000);
  MemoryStream clean;
  ASSERT_EQ(Encode(mode, cleanSource, clean), VSS_OK);
  const int pages = static_cast<int>(oggread::Pages(OggOf(mode, clean)).size());
  // Writes are numbered from 1, and in RIFF mode the first one reserves the container header. With
  // 5 pages, the page writes are 1 to 10 in plain mode and 2 to 11 in RIFF mode.
  const int firstPageWrite = riff ? 2 : 1;
  const int lastPageWrite = firstPageWrite + 2 * pages - 1;

  int failing = 0;
  switch (c.which) {
    case FailingWrite::FirstHeader:
      failing = firstPageWrite;
      break;
    case FailingWrite::FirstBody:
      failing = firstPageWrite + 1;
      break;
    case FailingWrite::LastHeader:
      failing = lastPageWrite - 1;
      break;
    case FailingWrite::LastBody:
      failing = lastPageWrite;
      break;
    case FailingWrite::Every:
      // All writes fail here, the RIFF header reservation included. The count still starts at the
      // first page write, because the checks below expect the pass to get that far before it ends.
      failing = firstPageWrite;
      break;
  }

  MemorySource source = ToneSource(SampleFormat::S16, 2, 20000);
  MemoryStream stream;
  if (c.which == FailingWrite::Every)
    stream.FailWritesFrom(1, kWriteFailure);
  else
    stream.FailWrite(failing, kWriteFailure);
  EXPECT_EQ(Encode(mode, source, stream), kWriteFailure);

  if (!riff) {
    // Nothing is written after the refused write.
    EXPECT_EQ(stream.writeCalls(), failing);
    return;
  }
  // The container is still finished around whatever made it out: the header goes last.
  ASSERT_GT(stream.writeCalls(), failing);
  // The finished header is written over the reserved space at the start, so it is the last write
  // made although it lies first in the stream.
  EXPECT_EQ(stream.writeLengths().back(), oggread::kRiffHeaderSize);
  EXPECT_LE(stream.writeCalls() - failing, 2);  // at most the pad byte and the header
  // When every write is refused the final header is refused as well, so the stream holds nothing
  // to parse.
  if (c.which != FailingWrite::Every) {
    const oggread::RiffHeader header = oggread::ReadRiffHeader(stream.bytes());
    EXPECT_EQ(header.riff, "RIFF");
    EXPECT_EQ(header.channels, 2);
    EXPECT_EQ(header.rate, kRate);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PassWriteFailureTest,
    ::testing::Combine(::testing::Values(WriteFailureCase{"FirstHeader", FailingWrite::FirstHeader},
                                         WriteFailureCase{"FirstBody", FailingWrite::FirstBody},
                                         WriteFailureCase{"LastHeader", FailingWrite::LastHeader},
                                         WriteFailureCase{"LastBody", FailingWrite::LastBody},
                                         WriteFailureCase{"EveryWrite", FailingWrite::Every}),
                       ::testing::Values(0u, 2u)),
    [](const auto& testInfo) {
      // Gives names such as "LastBodyRiff", which tell at once the refused write and the mode.
      return std::string(std::get<0>(testInfo.param).name) + ModeName(std::get<1>(testInfo.param));
    });

}  // namespace
