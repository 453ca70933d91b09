/*
 * Checks how an encoder parameter record becomes a libvorbis set-up. Most of the work is a
 * comparison: one side lets ConfigureEncoder derive the requests, the other makes hand-written
 * requests directly, and both finished set-ups are read back into a SetupReport. Further tests pin
 * absolute numbers, refusals and channel coupling. The last group compares the bitrate and cut-off
 * estimates with set-ups made directly for two channels at 44100 Hz. Rates in a parameter record
 * are in kbps and its cut-off in Hz, whereas the library takes bits per second and kHz.
 */
#include "encoder_setup/encoder_config.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include "encoder_setup/encoding_failure.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace {

using rorovidu::ConfigureEncoder;
using rorovidu::EncodingFailure;
using rorovidu::EstimateDefaultLowpass;
using rorovidu::EstimateNominalBitrate;

constexpr long kRate = 44100;
// Any negative bitrate selects quality mode; -1 is the usual one.
constexpr int kQualityMode = -1;

// An info that is cleared however the code under test left it; clearing a zeroed info is harmless.
struct OwnedInfo {
  OwnedInfo() = default;
  // Two copies would share one codec_setup pointer, and both destructors would free it.
  OwnedInfo(const OwnedInfo&) = delete;
  OwnedInfo& operator=(const OwnedInfo&) = delete;
  ~OwnedInfo() { vorbis_info_clear(&info); }
  vorbis_info info{};
};

// The defaults describe an ordinary coupled record with no cut-off request, so a call names only
// what its case is about. Without a limit flag, the minimum and maximum have no effect.
VorbisEncParam MakeParam(int bitrate, int quality = 40, std::uint32_t flags = FlagChannelCoupling,
                         int lpfCutoff = -1, int minBitrate = 48, int maxBitrate = 352) {
  return VorbisEncParam{kFourCC_ABFW, 32,        flags,      bitrate,
                        quality,      lpfCutoff, minBitrate, maxBitrate};
}

// Everything a finished set-up tells about itself through the library's fields and read requests.
struct SetupReport {
  long upper = 0;
  long nominal = 0;
  long lower = 0;
  double lowpassKHz = 0.0;
  int coupling = 0;
  int managementActive = 0;
  long hardMin = 0;
  long hardMax = 0;
  double hardWindow = 0.0;
  // Comparing the doubles exactly is sound here because both sides get them from the same library
  // computation.
  bool operator==(const SetupReport&) const = default;
};

void PrintTo(const SetupReport& r, std::ostream* os) {
  *os << "{upper " << r.upper << ", nominal " << r.nominal << ", lower " << r.lower << ", lowpass "
      << r.lowpassKHz << " kHz, coupling " << r.coupling << ", managed " << r.managementActive
      << ", hard " << r.hardMin << ".." << r.hardMax << " window " << r.hardWindow << "}";
}

// Meant for a finished set-up, since the library fills in the bitrate fields and its own cut-off
// while completing it. The members not named in the braces start at zero and are filled by the
// read requests.
SetupReport Report(vorbis_info* info) {
  SetupReport report{info->bitrate_upper, info->bitrate_nominal, info->bitrate_lower};
  ovectl_ratemanage_arg management{};
  EXPECT_EQ(vorbis_encode_ctl(info, OV_ECTL_LOWPASS_GET, &report.lowpassKHz), 0);
  EXPECT_EQ(vorbis_encode_ctl(info, OV_ECTL_COUPLING_GET, &report.coupling), 0);
  EXPECT_EQ(vorbis_encode_ctl(info, OV_ECTL_RATEMANAGE_GET, &management), 0);
  report.managementActive = management.management_active;
  report.hardMin = management.bitrate_hard_min;
  report.hardMax = management.bitrate_hard_max;
  report.hardWindow = management.bitrate_hard_window;
  return report;
}

SetupReport ConfiguredReport(const VorbisEncParam& param, int channels, long rate = kRate) {
  OwnedInfo owned;
  // The info passed in is only zeroed, so ConfigureEncoder does the vorbis_info_init itself. A
  // refusal throws, and in a test that expects success the exception fails that test.
  ConfigureEncoder(&owned.info, param, channels, rate);
  return Report(&owned.info);
}

// The library requests a record is meant to become, spelled out as numbers.
struct LibraryCalls {
  bool managed = false;
  float quality = 0.0f;
  // For the managed call, -1 tells the library that no limit is wanted.
  long upper = -1;
  long nominal = 0;
  long lower = -1;
  double cutoffKHz = 0.0;  // 0: no cut-off request
  bool hard = false;
  long hardMin = 0;
  long hardMax = 0;
};

LibraryCalls Vbr(float quality) {
  return {.quality = quality};
}
LibraryCalls Managed(long upper, long nominal, long lower) {
  return {.managed = true, .upper = upper, .nominal = nominal, .lower = lower};
}
// Takes the calls by value and returns the changed copy, so the helpers can be nested in a table
// row.
LibraryCalls WithCutoff(LibraryCalls calls, double kHz) {
  calls.cutoffKHz = kHz;
  return calls;
}
LibraryCalls WithHard(LibraryCalls calls, long hardMin, long hardMax) {
  calls.hard = true;
  calls.hardMin = hardMin;
  calls.hardMax = hardMax;
  return calls;
}

// Makes the calls directly, so the configured set-up can be compared with what they give.
SetupReport ReferenceReport(const LibraryCalls& calls, int channels) {
  // Follows the library's required order: initialise, choose the mode, make the extra requests,
  // then complete the set-up. Once vorbis_encode_setup_init has run, the library refuses requests
  // that change settings.
  OwnedInfo owned;
  vorbis_info* info = &owned.info;
  vorbis_info_init(info);
  EXPECT_EQ(calls.managed ? vorbis_encode_setup_managed(info, channels, kRate, calls.upper,
                                                        calls.nominal, calls.lower)
                          : vorbis_encode_setup_vbr(info, channels, kRate, calls.quality),
            0);
  if (calls.cutoffKHz > 0.0) {
    double kHz = calls.cutoffKHz;
    EXPECT_EQ(vorbis_encode_ctl(info, OV_ECTL_LOWPASS_SET, &kHz), 0);
  }
  if (calls.hard) {
    ovectl_ratemanage_arg management{};
    // Reads the current values first, so the request below alters only the flag and the two limits
    // and passes the library's own window back unchanged.
    vorbis_encode_ctl(info, OV_ECTL_RATEMANAGE_GET, &management);
    management.management_active = 1;
    management.bitrate_hard_min = calls.hardMin;
    management.bitrate_hard_max = calls.hardMax;
    vorbis_encode_ctl(info, OV_ECTL_RATEMANAGE_HARD, &management);
  }
  EXPECT_EQ(vorbis_encode_setup_init(info), 0);
  return Report(info);
}

struct ConfigCase {
  const char* name;
  int channels;
  VorbisEncParam param;
  // The requests worked out by hand for this record. ReferenceReport makes them without any of the
  // code under test.
  LibraryCalls calls;
};

constexpr std::uint32_t kCoupling = FlagChannelCoupling;
constexpr std::uint32_t kLimit = FlagChannelCoupling | FlagBitrateLimit;
// Leaves FlagBitrateLimit out, so these rows show that the hard flag alone also sets the managed
// range.
constexpr std::uint32_t kHard = FlagChannelCoupling | FlagHardLimit;

// The bitrate counts for two channels and is scaled by channels / 2 in whole kbps: 128 becomes
// 64000 for mono and 384000 for six, and 75 for three gives 112.5, cut to 112000. Minimum and
// maximum are not scaled but are clamped around the nominal. So mono with 96 to 160 has its
// minimum lowered to 64000, and six channels with a maximum of 352 have it raised to 384000. Hard
// limits are passed on without scaling or clamping.
const ConfigCase kConfigCases[] = {
    {"StereoQuality040", 2, MakeParam(-1, 40), Vbr(0.4f)},
    {"Mono128", 1, MakeParam(128), Managed(-1, 64000, -1)},
    {"Stereo128Limited96To160", 2, MakeParam(128, 40, kLimit, -1, 96, 160),
     Managed(160000, 128000, 96000)},
    {"Six128Limited48To352", 6, MakeParam(128, 40, kLimit, -1, 48, 352),
     Managed(384000, 384000, 48000)},
    {"MonoHard96To160", 1, MakeParam(128, 40, kHard, -1, 96, 160),
     WithHard(Managed(160000, 64000, 64000), 96000, 160000)},
    {"StereoQualityCutoff16k", 2, MakeParam(-1, 40, kCoupling, 16000), WithCutoff(Vbr(0.4f), 16.0)},
    {"Mono128Cutoff16k", 1, MakeParam(128, 40, kCoupling, 16000),
     WithCutoff(Managed(-1, 64000, -1), 16.0)},
    {"MonoHardCutoff16k", 1, MakeParam(128, 40, kHard, 16000, 96, 160),
     WithCutoff(WithHard(Managed(160000, 64000, 64000), 96000, 160000), 16.0)},
    {"AnyNegativeBitrateIsQualityMode", 2, MakeParam(-5, 40), Vbr(0.4f)},
    {"BitrateZeroIs128PerTwoChannels", 2, MakeParam(0), Managed(-1, 128000, -1)},
    {"BitrateZeroMono", 1, MakeParam(0), Managed(-1, 64000, -1)},
    {"ThreeChannelsRoundDown", 3, MakeParam(75), Managed(-1, 112000, -1)},
    {"LimitIgnoredInQualityMode", 2, MakeParam(-1, 40, kLimit, -1, 96, 160), Vbr(0.4f)},
    {"HardStillRequestedInQualityMode", 2, MakeParam(-1, 40, kHard, -1, 96, 160),
     WithHard(Vbr(0.4f), 96000, 160000)},
    {"HardAloneAlsoSetsTheRange", 2, MakeParam(128, 40, kHard, -1, 96, 160),
     WithHard(Managed(160000, 128000, 96000), 96000, 160000)},
    {"MinimumAboveNominalClamps", 2, MakeParam(128, 40, kLimit, -1, 200, 352),
     Managed(352000, 128000, 128000)},
    {"MaximumBelowNominalClamps", 2, MakeParam(128, 40, kLimit, -1, 48, 64),
     Managed(128000, 128000, 48000)},
    {"CutoffZeroMakesNoRequest", 2, MakeParam(-1, 40, kCoupling, 0), Vbr(0.4f)},
    {"CutoffMinusOneMakesNoRequest", 2, MakeParam(-1, 40, kCoupling, -1), Vbr(0.4f)},
    {"Cutoff48k", 2, MakeParam(-1, 40, kCoupling, 48000), WithCutoff(Vbr(0.4f), 48.0)},
    {"Quality100", 2, MakeParam(-1, 100), Vbr(1.0f)},
    {"QualityMinus10", 2, MakeParam(-1, -10), Vbr(-0.1f)},
    {"Quality0", 1, MakeParam(-1, 0), Vbr(0.0f)},
    // The library takes any quality from 1.0 up as its highest.
    {"Quality500LeftToTheLibrary", 2, MakeParam(-1, 500), Vbr(5.0f)},
};

void PrintTo(const ConfigCase& c, std::ostream* os) {
  *os << c.name;
}

class ConfigureEncoderRecordTest : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigureEncoderRecordTest, GivesTheLibraryTheDerivedSetUp) {
  const ConfigCase& c = GetParam();
  EXPECT_EQ(ConfiguredReport(c.param, c.channels), ReferenceReport(c.calls, c.channels));
}

// The names become part of the test name, so they may hold only letters and digits. The tables
// further down are used with SCOPED_TRACE and can have spaces.
INSTANTIATE_TEST_SUITE_P(Records, ConfigureEncoderRecordTest, testing::ValuesIn(kConfigCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The reference comparison above only shows agreement with the library; these pin what the library
// then reports, so that a row whose requests cancel out cannot pass unnoticed.
TEST(ConfigureEncoderTest, ManagedSetUpReportsTheGivenBitrates) {
  const SetupReport limited = ConfiguredReport(MakeParam(128, 40, kLimit, -1, 96, 160), 2);
  EXPECT_EQ(limited.upper, 160000);
  EXPECT_EQ(limited.nominal, 128000);
  EXPECT_EQ(limited.lower, 96000);
  EXPECT_EQ(limited.managementActive, 1);

  const SetupReport unlimited = ConfiguredReport(MakeParam(75), 3);
  // Without a limit flag the default 48 to 352 range is ignored, and both ends stay at -1.
  EXPECT_EQ(unlimited.upper, -1);
  EXPECT_EQ(unlimited.nominal, 112000);
  EXPECT_EQ(unlimited.lower, -1);
}

TEST(ConfigureEncoderTest, HardLimitsAreUnscaledAndOverrideTheRange) {
  // Mono halves the nominal but not the hard limits, so the hard minimum lies above the nominal.
  const SetupReport mono = ConfiguredReport(MakeParam(128, 40, kHard, -1, 96, 160), 1);
  EXPECT_EQ(mono.nominal, 64000);
  EXPECT_EQ(mono.hardMin, 96000);
  EXPECT_EQ(mono.hardMax, 160000);
  // The range requested first had its minimum clamped to the nominal 64000. The later hard request
  // replaces it, so the reported lower end is 96000 again.
  EXPECT_EQ(mono.lower, 96000);
  EXPECT_EQ(mono.upper, 160000);
  EXPECT_EQ(mono.managementActive, 1);

  // In quality mode the library records the limits but does not switch its bitrate manager on.
  const SetupReport quality = ConfiguredReport(MakeParam(-1, 40, kHard, -1, 96, 160), 2);
  EXPECT_EQ(quality.hardMin, 96000);
  EXPECT_EQ(quality.hardMax, 160000);
  EXPECT_EQ(quality.managementActive, 0);

  const SetupReport plain = ConfiguredReport(MakeParam(-1, 40), 2);
  EXPECT_EQ(plain.hardMin, 0);
  EXPECT_EQ(plain.hardMax, 0);
  // Quality mode without limits reports 0 for both ends, where a managed set-up without limits
  // reports -1.
  EXPECT_EQ(plain.upper, 0);
  EXPECT_EQ(plain.lower, 0);
}

TEST(ConfigureEncoderTest, CutoffReachesTheLibraryInKilohertz) {
  EXPECT_DOUBLE_EQ(ConfiguredReport(MakeParam(-1, 40, kCoupling, 16000), 2).lowpassKHz, 16.0);
  EXPECT_DOUBLE_EQ(ConfiguredReport(MakeParam(128, 40, kCoupling, 48000), 1).lowpassKHz, 48.0);
  // A value that is not a whole number of kHz shows that the division by 1000 keeps the fraction.
  EXPECT_DOUBLE_EQ(ConfiguredReport(MakeParam(-1, 40, kCoupling, 12345), 2).lowpassKHz, 12.345);
}

struct RefusalCase {
  const char* name;
  int channels;
  long rate;
  VorbisEncParam param;
};

const RefusalCase kRefusalCases[] = {
    {"bitrate mode at 1000 Hz", 2, 1000, MakeParam(128)},
    {"bitrate mode at 200000 Hz", 2, 200000, MakeParam(128)},
    // Halved for one channel, the table's lowest bitrate is below what the library can manage.
    {"48 kbps for mono", 1, kRate, MakeParam(48)},
    {"quality below the library's range", 2, kRate, MakeParam(-1, -20)},
    {"quality mode, too many channels for the set-up", 256, kRate, MakeParam(-1, 40)},
    {"too many channels, after every further request", 256, kRate,
     MakeParam(-1, 40, kHard, 16000, 96, 160)},
    {"bitrate mode, too many channels", 256, kRate, MakeParam(128)},
};

TEST(ConfigureEncoderTest, RefusedSetUpThrowsAndLeavesAnInfoToClear) {
  // The cases share one test, so SCOPED_TRACE names the row in a failure. Each pass has its own
  // info, which is cleared even when the set-up throws.
  for (const RefusalCase& c : kRefusalCases) {
    SCOPED_TRACE(c.name);
    OwnedInfo owned;
    try {
      ConfigureEncoder(&owned.info, c.param, c.channels, c.rate);
      // Reached only if nothing was thrown. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << "set-up was accepted";
    } catch (const EncodingFailure& failure) {
      EXPECT_EQ(failure.status(), VSS_ERR_ENCODER_SETUP);
    }
    // Initialised before the refusal, so the caller's vorbis_info_clear has something to free.
    EXPECT_NE(owned.info.codec_setup, nullptr);
  }
}

struct CouplingCase {
  const char* name;
  int channels;
  int bitrate;
  // True where unticking the box must change the set-up; otherwise the two reports must be equal
  // in full.
  bool uncouples;
};

const CouplingCase kCouplingCases[] = {
    {"stereo quality mode", 2, kQualityMode, true},
    // libvorbis has no uncoupled template for a managed set-up; the coupled one stays.
    {"stereo bitrate mode", 2, 128, false},
    {"mono quality mode", 1, kQualityMode, false},
    {"mono bitrate mode", 1, 128, false},
    {"three channels", 3, kQualityMode, false},
    // The library would uncouple 5.1 if asked; the choice is only for stereo.
    {"six channels", 6, kQualityMode, false},
};

TEST(ConfigureEncoderTest, UntickedCouplingUncouplesOnlyWhereTheLibraryCan) {
  for (const CouplingCase& c : kCouplingCases) {
    SCOPED_TRACE(c.name);
    const SetupReport ticked =
        ConfiguredReport(MakeParam(c.bitrate, 40, FlagChannelCoupling), c.channels);
    const SetupReport unticked = ConfiguredReport(MakeParam(c.bitrate, 40, 0), c.channels);
    EXPECT_EQ(ticked.coupling, 1);
    if (c.uncouples) {
      EXPECT_EQ(unticked.coupling, 0);
      // The nominal bitrate differs between the two templates, so this shows that the whole set-up
      // was switched and not just the coupling flag.
      EXPECT_NE(unticked.nominal, ticked.nominal);
    } else {
      EXPECT_EQ(unticked, ticked);
    }
  }
}

// Here the coupling flag is absent, so the uncoupling request is made along with a cut-off and
// hard limits. All of them have to survive in the finished set-up.
TEST(ConfigureEncoderTest, UncouplingKeepsTheOtherRequests) {
  const VorbisEncParam param = MakeParam(-1, 40, FlagHardLimit, 16000, 96, 160);
  const SetupReport report = ConfiguredReport(param, 2);
  EXPECT_EQ(report.coupling, 0);
  EXPECT_DOUBLE_EQ(report.lowpassKHz, 16.0);
  EXPECT_EQ(report.hardMin, 96000);
  EXPECT_EQ(report.hardMax, 160000);
}

// Gives the library's nominal bitrate for a stereo quality set-up. The coupling request must come
// before the set-up is completed, as it decides which template is used.
long DirectNominal(float quality, bool coupling) {
  OwnedInfo owned;
  vorbis_info_init(&owned.info);
  EXPECT_EQ(vorbis_encode_setup_vbr(&owned.info, 2, kRate, quality), 0);
  if (!coupling) {
    int uncoupled = 0;
    EXPECT_EQ(vorbis_encode_ctl(&owned.info, OV_ECTL_COUPLING_SET, &uncoupled), 0);
  }
  EXPECT_EQ(vorbis_encode_setup_init(&owned.info), 0);
  return owned.info.bitrate_nominal;
}

TEST(EstimateNominalBitrateTest, FollowsTheLibraryAndTheCouplingBox) {
  const struct {
    int quality;
    // The quality divided by 100, as the library expects it: 75 becomes 0.75.
    float libraryQuality;
  } cases[] = {{-10, -0.1f}, {0, 0.0f}, {40, 0.4f}, {75, 0.75f}, {100, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    EXPECT_EQ(EstimateNominalBitrate(c.quality, true), DirectNominal(c.libraryQuality, true));
    EXPECT_EQ(EstimateNominalBitrate(c.quality, false), DirectNominal(c.libraryQuality, false));
  }
  // Guards against the library ignoring the coupling request, in which case the pairs above would
  // agree without testing anything.
  EXPECT_NE(EstimateNominalBitrate(40, false), EstimateNominalBitrate(40, true));
}

TEST(EstimateNominalBitrateTest, RefusedQualityFallsBackTo128000) {
  // Both lie below the library's lowest quality of -0.1, which is -10 here. The estimate then
  // answers 128000 and does not throw as ConfigureEncoder does.
  for (int quality : {-20, -100}) {
    SCOPED_TRACE(quality);
    EXPECT_EQ(EstimateNominalBitrate(quality, true), 128000);
    EXPECT_EQ(EstimateNominalBitrate(quality, false), 128000);
  }
}

// What the library reports as its own cut-off for the estimate's set-up, in kHz; 0 when refused.
double DirectLowpassKHz(int quality, int bitrate) {
  OwnedInfo owned;
  vorbis_info_init(&owned.info);
  // Zero counts as a bitrate here and is passed on as 0 bits per second, which the library
  // refuses. ConfigureEncoder differs in that it reads 0 as 128.
  const int result = bitrate >= 0
                         ? vorbis_encode_init(&owned.info, 2, kRate, -1, bitrate * 1000L, -1)
                         : vorbis_encode_init_vbr(&owned.info, 2, kRate, quality / 100.0f);
  double kHz = 0.0;
  if (result == 0) {
    EXPECT_EQ(vorbis_encode_ctl(&owned.info, OV_ECTL_LOWPASS_GET, &kHz), 0);
  }
  return kHz;
}

// The expected value is cut to whole hertz by the cast, not rounded. The row with quality 500 and
// bitrate 128 shows that the quality is ignored once a bitrate is given.
TEST(EstimateDefaultLowpassTest, IsTheLibraryDefaultTruncatedToHertz) {
  const struct {
    int quality;
    int bitrate;
  } cases[] = {{40, kQualityMode}, {-10, kQualityMode}, {0, kQualityMode}, {55, kQualityMode},
               {40, 48},           {40, 112},           {500, 128},        {40, 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", bitrate " << c.bitrate);
    const double kHz = DirectLowpassKHz(c.quality, c.bitrate);
    ASSERT_GT(kHz, 0.0);
    // Keeps these rows below the cap, so the value compared is the library's own and not the
    // limit.
    ASSERT_LT(kHz, 48.0);
    EXPECT_EQ(EstimateDefaultLowpass(c.quality, c.bitrate), static_cast<int>(kHz * 1000.0));
  }
}

TEST(EstimateDefaultLowpassTest, CapsAt48000) {
  const struct {
    int quality;
    int bitrate;
  } cases[] = {{60, kQualityMode}, {100, kQualityMode}, {40, 224}, {40, 352}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", bitrate " << c.bitrate);
    // Makes sure the library's own cut-off really is above the limit, so that 48000 can only come
    // from the cap.
    ASSERT_GT(DirectLowpassKHz(c.quality, c.bitrate), 48.0);
    EXPECT_EQ(EstimateDefaultLowpass(c.quality, c.bitrate), 48000);
  }
}

// A refused set-up is answered with 0 and not with an exception. The rows cover a quality below
// the range and bitrates of 0, 16 and 1000 kbps that the library cannot manage for stereo.
TEST(EstimateDefaultLowpassTest, RefusedSetUpGivesZero) {
  const struct {
    int quality;
    int bitrate;
  } cases[] = {{-50, kQualityMode}, {40, 0}, {40, 16}, {40, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", bitrate " << c.bitrate);
    EXPECT_EQ(EstimateDefaultLowpass(c.quality, c.bitrate), 0);
  }
}

}  // namespace
