/*
 * Checks how encoder settings travel between Encoder.cfg and the parameter record: reading with
 * fallbacks and range rules, clamping records that come from hosts, and writing keys back into an
 * existing file. The fixture gives each test its own folder and rebuilds the global settings path
 * to point there, so that has to happen before a read or write. Records made by the reader live on
 * the core heap and are released through CoreFree. The later tests cover paths that cannot be
 * written, a write that fails midway, and a reader racing a writer.
 */
#include "settings/encoder_cfg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "framework/host_control.h"
#include "settings/param_ranges.h"
#include "settings/settings_path.h"
#include "settings_facts/bitrate_table.h"
#if !defined(_WIN32)
#include "support/file_size_limit.h"
#endif
#include "support/temp_settings_folder.h"
#include "vss/core.h"
#include "vss/fourcc.h"

// Found by argument lookup, so they stand beside the record in the global namespace.
static bool operator==(const VorbisEncParam& a, const VorbisEncParam& b) {
  // Compares the whole record bytewise, tag and size included, so a test also notices a change in
  // a field it does not name.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// GoogleTest calls this to show a record in a failure message. The tag is printed in hex, and
// std::dec puts the stream back before the other fields.
static void PrintTo(const VorbisEncParam& p, std::ostream* out) {
  *out << "{tag " << std::hex << p.FourCC << std::dec << ", size " << p.Size << ", flags "
       << p.Flags << ", bitrate " << p.Bitrate << ", quality " << p.Quality << ", cutoff "
       << p.LpfCutoff << ", min " << p.MinBitrate << ", max " << p.MaxBitrate << "}";
}

namespace {

namespace fs = std::filesystem;

// The reader allocates on the core heap, so its records must go back through CoreFree and not
// through delete.
struct CoreFreeDeleter {
  void operator()(VorbisEncParam* param) const { CoreFree(param); }
};
using ParamPtr = std::unique_ptr<VorbisEncParam, CoreFreeDeleter>;

// Short names that keep the flag column of the case tables narrow.
constexpr std::uint32_t C = FlagChannelCoupling;
constexpr std::uint32_t L = FlagBitrateLimit;
constexpr std::uint32_t H = FlagHardLimit;

// Fills in the tag and the size of 32 that the reader gives its records, so the cases spell out
// only the six fields that vary.
VorbisEncParam Record(std::uint32_t flags, int bitrate, int quality, int cutoff, int minBitrate,
                      int maxBitrate) {
  return VorbisEncParam{kFourCC_ABFW, 32, flags, bitrate, quality, cutoff, minBitrate, maxBitrate};
}

std::string Section(const std::string& lines) {
  return "[aotuvEncoder]\r\n" + lines;
}

// `folder_` is constructed before SetUp runs, so the path built there already leads into the
// temporary folder. Building it for each test also undoes a path that an earlier test replaced.
class EncoderCfgTest : public ::testing::Test {
 protected:
  void SetUp() override { rorovidu::BuildSettingsPath(); }

  // Takes ownership at once, so a record is freed even when a fatal check leaves the test early.
  // Without `index` the reader is called with null, which it accepts.
  ParamPtr Read(int* index = nullptr) { return ParamPtr(rorovidu::ReadEncoderCfg(index)); }

  support::TempSettingsFolder folder_;
};

// ---- reading ----

struct ReadCase {
  // `index` is the expected position of the bitrate in BitrateTable, and `name` labels the case
  // when GoogleTest prints the parameter.
  const char* name;
  std::string file;
  VorbisEncParam expected;
  int index;
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class EncoderCfgRead : public EncoderCfgTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(EncoderCfgRead, MakesARecordThatKeepsTheInvariants) {
  folder_.writeCfg(GetParam().file);
  // No table position is negative, so the comparison fails if the reader leaves this unset.
  int index = -99;
  const ParamPtr param = Read(&index);
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(*param, GetParam().expected);
  EXPECT_EQ(index, GetParam().index);
  // The index must belong to the bitrate finally chosen, not to the text in the file: Bitrate=100
  // gives 128 and index 6.
  EXPECT_EQ(rorovidu::BitrateTable[static_cast<std::size_t>(index)], param->Bitrate);
  // Records from hosts are held to these same ranges; one the reader made must come through as it
  // is, so it encodes exactly as before.
  EXPECT_EQ(rorovidu::ClampToReaderRanges(*param), *param);
}

// The bitrate is settled first and the other rules follow from it. Bitrate=100 is not in the
// table, so it becomes 128, and the minimum and maximum are then fitted around 128: a minimum of
// 200 comes down to 128 and a maximum of 64 goes up to it. At -1 both limit flags are dropped and
// 500 and -7 stay unfitted, though a negative minimum still becomes 0. Switches keep their default
// unless the opposite word appears in any case: coupling needs FALSE to turn off, the limits need
// TRUE to turn on.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderCfgRead,
    ::testing::Values(
        ReadCase{"EmptySectionGivesDefaults", Section(""), Record(C, 128, 40, -1, 48, 352), 6},
        ReadCase{"OtherSectionIsNotRead", "[Other]\r\nBitrate=64\r\nQuality=1\r\n",
                 Record(C, 128, 40, -1, 48, 352), 6},
        ReadCase{"QualityModeDropsBothLimits",
                 Section("Bitrate=-1\r\nUseBitrateLimit=TRUE\r\nUseHardLimit=TRUE\r\n"),
                 Record(C, -1, 40, -1, 48, 352), 0},
        ReadCase{"BitrateOffTheTableFallsBackAndKeepsLimits",
                 Section("Bitrate=100\r\nUseBitrateLimit=true\r\nUseHardLimit=True\r\n"),
                 Record(C | L | H, 128, 40, -1, 48, 352), 6},
        ReadCase{"BitrateWithoutDigitsFallsBack", Section("Bitrate=abc\r\n"),
                 Record(C, 128, 40, -1, 48, 352), 6},
        ReadCase{"BitrateZeroFallsBack", Section("Bitrate=0\r\n"), Record(C, 128, 40, -1, 48, 352),
                 6},
        ReadCase{"FirstTableEntryAfterQualityMode", Section("Bitrate=48\r\n"),
                 Record(C, 48, 40, -1, 48, 352), 1},
        ReadCase{"LastTableEntry", Section("Bitrate=352\r\nMaxBitrate=300\r\n"),
                 Record(C, 352, 40, -1, 48, 352), 13},
        ReadCase{"CouplingFalseInLowerCaseTurnsItOff", Section("UseChannelCoupling=false\r\n"),
                 Record(0, 128, 40, -1, 48, 352), 6},
        ReadCase{"CouplingZeroLeavesItOn", Section("UseChannelCoupling=0\r\n"),
                 Record(C, 128, 40, -1, 48, 352), 6},
        ReadCase{"CouplingNoLeavesItOn", Section("UseChannelCoupling=NO\r\n"),
                 Record(C, 128, 40, -1, 48, 352), 6},
        ReadCase{"LimitsNeedTheWordTrue",
                 Section("Bitrate=192\r\nUseBitrateLimit=yes\r\nUseHardLimit=1\r\n"),
                 Record(C, 192, 40, -1, 48, 352), 8},
        ReadCase{"HardLimitAlone", Section("Bitrate=64\r\nUseHardLimit=TRUE\r\nMaxBitrate=96\r\n"),
                 Record(C | H, 64, 40, -1, 48, 96), 2},
        ReadCase{"CutoffAboveTheCeilingIsCapped", Section("LPF CutOff Freq=96000\r\n"),
                 Record(C, 128, 40, 48000, 48, 352), 6},
        ReadCase{"NegativeCutoffIsKept", Section("LPF CutOff Freq=-50\r\n"),
                 Record(C, 128, 40, -50, 48, 352), 6},
        ReadCase{"MinAboveTheBitrateComesDown", Section("Bitrate=128\r\nMinBitrate=200\r\n"),
                 Record(C, 128, 40, -1, 128, 352), 6},
        ReadCase{"MaxBelowTheBitrateGoesUp", Section("Bitrate=128\r\nMaxBitrate=64\r\n"),
                 Record(C, 128, 40, -1, 48, 128), 6},
        ReadCase{"NegativeMinIsZero", Section("MinBitrate=-5\r\n"), Record(C, 128, 40, -1, 0, 352),
                 6},
        ReadCase{"QualityModeNeitherWidensNorNarrows",
                 Section("Bitrate=-1\r\nMinBitrate=500\r\nMaxBitrate=-7\r\n"),
                 Record(C, -1, 40, -1, 500, -7), 0},
        ReadCase{"QualityIsStoredUnchecked", Section("Quality=500\r\n"),
                 Record(C, 128, 500, -1, 48, 352), 6},
        ReadCase{
            "NamesIgnoreCaseAndBlanksAndQuotes",
            "[AOTUVENCODER]\nbitrate = \"64\"\n  usechannelcoupling = 'False'  \nQUALITY=-10\n",
            Record(0, 64, -10, -1, 48, 352), 2}));

// What a host hands back may hold anything; each value goes to the nearest one the reader could
// have produced, and the rest of the record stays as given.
TEST(ClampToReaderRanges, BringsValuesIntoTheRangesTheReaderKeeps) {
  // The ends of the 32-bit range show that clamping does not overflow on extreme host values.
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  constexpr int kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    VorbisEncParam given;
    VorbisEncParam clamped;
  };
  // Differs from an ordinary record only in its tag, its size and one extra flag bit, and must
  // come back unchanged.
  VorbisEncParam foreign = Record(C | 0x80, 128, 40, -1, 48, 352);
  foreign.FourCC = 0x12345678;
  foreign.Size = 99;
  // Clamping is looser than reading. A bitrate of 75 lies between table entries and stays, where
  // the reader would fall back to 128. A bitrate of 0 stays 0, but its range is fitted around the
  // fallback 128, so 500 and 10 both become 128. Values beyond the ends move to them: 100000
  // becomes 352 and 1 becomes 48, which lifts a maximum of 1 to 48. Any negative bitrate counts as
  // quality mode, so -5 is kept and the limit flags go.
  const Case cases[] = {
      {"hard minimum above the bitrate, maximum below it", Record(C | H, 128, 40, -1, kMax, kMin),
       Record(C | H, 128, 40, -1, 128, 128)},
      {"bitrate 0 keeps its limits around the fallback", Record(C | L | H, 0, 40, -1, 500, 10),
       Record(C | L | H, 0, 40, -1, 128, 128)},
      {"bitrate above the table", Record(C | L, 100000, 40, -1, 48, 352),
       Record(C | L, 352, 40, -1, 48, 352)},
      {"bitrate below the table", Record(C, 1, 40, -1, 0, 1), Record(C, 48, 40, -1, 0, 48)},
      {"bitrate between entries stays", Record(C, 75, 40, -1, 48, 352),
       Record(C, 75, 40, -1, 48, 352)},
      {"quality mode drops the limits", Record(C | L | H, -5, 40, -1, 500, -7),
       Record(C, -5, 40, -1, 500, -7)},
      {"negative minimum", Record(C, -1, 40, -1, kMin, 352), Record(C, -1, 40, -1, 0, 352)},
      {"cut-off above the ceiling", Record(C, 128, 40, kMax, 48, 352),
       Record(C, 128, 40, 48000, 48, 352)},
      {"quality is the library's to judge", Record(C, -1, kMin, kMin, 48, 352),
       Record(C, -1, kMin, kMin, 48, 352)},
      {"tag, size and other flag bits are kept", foreign, foreign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rorovidu::ClampToReaderRanges(c.given), c.clamped);
  }
}

TEST_F(EncoderCfgTest, NoFileGivesTheDefaultRecord) {
  ASSERT_FALSE(folder_.cfgExists());
  int index = -99;
  const ParamPtr param = Read(&index);
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(*param, Record(C, 128, 40, -1, 48, 352));
  EXPECT_EQ(index, rorovidu::kBitrateFallbackIndex);
  const ParamPtr withoutIndex = Read();
  ASSERT_NE(withoutIndex, nullptr);
  EXPECT_EQ(*withoutIndex, *param);
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(folder_.cfgExists());
}

TEST_F(EncoderCfgTest, RecordsComeFromTheCoreHeap) {
  const long before = CoreLiveAllocations();
  // Held as a raw pointer so the test itself decides when the record is freed, between the two
  // counts.
  VorbisEncParam* param = rorovidu::ReadEncoderCfg();
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(CoreLiveAllocations(), before + 1);
  CoreFree(param);
  EXPECT_EQ(CoreLiveAllocations(), before);

  // With the allocation refused the reader returns null, and the unchanged count shows that
  // nothing stayed behind.
  CoreFailAllocationsAfter(0);
  VorbisEncParam* refused = rorovidu::ReadEncoderCfg();
  CoreFailAllocationsAfter(-1);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(CoreLiveAllocations(), before);
}

// ---- writing ----

TEST_F(EncoderCfgTest, FreshFileHoldsTheKeysInWritingOrder) {
  // Flags are written as the words TRUE and FALSE, which the reader needs: it does not take 1 or
  // yes for a limit.
  rorovidu::WriteEncoderCfg(Record(C, -1, 40, -1, 48, 352));
  EXPECT_EQ(folder_.readCfg(),
            "[aotuvEncoder]\r\n"
            "UseChannelCoupling=TRUE\r\n"
            "Bitrate=-1\r\n"
            "Quality=40\r\n"
            "LPF CutOff Freq=-1\r\n"
            "MinBitrate=48\r\n"
            "MaxBitrate=352\r\n"
            "UseBitrateLimit=FALSE\r\n"
            "UseHardLimit=FALSE\r\n");
}

// `written` and `read` are separate because a round trip may correct a value: a cut-off of 60000
// comes back as 48000.
struct RoundTripCase {
  const char* name;
  VorbisEncParam written;
  VorbisEncParam read;
  friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class EncoderCfgRoundTrip : public EncoderCfgTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(EncoderCfgRoundTrip, ReadsBackWhatWasWritten) {
  // Written over a different record first, so every key is replaced rather than added.
  rorovidu::WriteEncoderCfg(Record(C | L | H, 320, 77, 12345, 300, 350));
  rorovidu::WriteEncoderCfg(GetParam().written);
  const ParamPtr param = Read();
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(*param, GetParam().read);
  EXPECT_EQ(rorovidu::ClampToReaderRanges(*param), *param);
  const std::string file = folder_.readCfg();
  // One section line and eight keys make nine. A key added beside its old line, instead of
  // replacing it, would raise the count.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 9) << file;
}

INSTANTIATE_TEST_SUITE_P(
    Records, EncoderCfgRoundTrip,
    ::testing::Values(
        RoundTripCase{"QualityMode", Record(C, -1, 40, -1, 48, 352),
                      Record(C, -1, 40, -1, 48, 352)},
        RoundTripCase{"QualityModeNegatives", Record(0, -1, -10, -50, 0, -7),
                      Record(0, -1, -10, -50, 0, -7)},
        RoundTripCase{"BitrateWithLimit", Record(C | L, 192, 0, 16000, 96, 256),
                      Record(C | L, 192, 0, 16000, 96, 256)},
        RoundTripCase{"HardLimitAtTheCeiling", Record(L | H, 352, 100, 48000, 0, 352),
                      Record(L | H, 352, 100, 48000, 0, 352)},
        RoundTripCase{"NarrowRange", Record(H, 48, 5, 0, 48, 48), Record(H, 48, 5, 0, 48, 48)},
        RoundTripCase{"CutoffAboveTheCeilingReadsCapped", Record(C, 128, 40, 60000, 48, 352),
                      Record(C, 128, 40, 48000, 48, 352)}));

#if !defined(_WIN32)
// Wine's profile writer rewrites the whole file without its blank lines and spacing; what the
// system's functions do with a hand-made file is pinned in the platform behaviour table instead.
TEST_F(EncoderCfgTest, WritingOverAHandMadeFileKeepsEverythingElse) {
  folder_.writeCfg(
      "; my settings\r\n"
      "[Window]\r\n"
      "Left=10\r\n"
      "\r\n"
      "[aotuvEncoder]\r\n"
      "Bitrate = 64\r\n"
      "Comment=keep\r\n"
      "quality=10\r\n"
      "\r\n"
      "[Later]\r\n"
      "Bitrate=1\r\n");
  rorovidu::WriteEncoderCfg(Record(C | L, 192, 55, 18000, 64, 256));
  // A key that exists gets only its value replaced, keeping its own spacing and letter case, as in
  // "Bitrate = 192" and "quality=55". Missing keys go after the section's last filled line, before
  // the blank one, in writing order. The Bitrate under [Later] shows that the search stops at the
  // next section.
  EXPECT_EQ(folder_.readCfg(),
            "; my settings\r\n"
            "[Window]\r\n"
            "Left=10\r\n"
            "\r\n"
            "[aotuvEncoder]\r\n"
            "Bitrate = 192\r\n"
            "Comment=keep\r\n"
            "quality=55\r\n"
            "UseChannelCoupling=TRUE\r\n"
            "LPF CutOff Freq=18000\r\n"
            "MinBitrate=64\r\n"
            "MaxBitrate=256\r\n"
            "UseBitrateLimit=TRUE\r\n"
            "UseHardLimit=FALSE\r\n"
            "\r\n"
            "[Later]\r\n"
            "Bitrate=1\r\n");
}
#endif

TEST_F(EncoderCfgTest, SettingsFolderThatCannotExistReadsDefaultsAndWritesNothing) {
  const std::string plain = folder_.path() + "/plain";
  support::WriteFileBytes(plain, "a file, not a folder");
  // The parent of this path is a plain file, so no Encoder.cfg can be opened or created under it.
  std::snprintf(rorovidu::settingsPath, sizeof rorovidu::settingsPath, "%s/Encoder.cfg",
                plain.c_str());
  // All six values differ from the defaults or their flags do not matter here: reading back 128
  // and 40 shows that nothing was stored.
  rorovidu::WriteEncoderCfg(Record(0, 64, 1, 2, 48, 96));
  const ParamPtr param = Read();
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(*param, Record(C, 128, 40, -1, 48, 352));
  EXPECT_EQ(support::ReadFileBytes(plain), "a file, not a folder");
  // The plain file is the only entry, so the refused write left no other file in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

#if !defined(_WIN32)
// Windows has no per-process file-size limit to make the write fail with.
TEST_F(EncoderCfgTest, FailedWriteLeavesTheFileAsItWas) {
  // The long comment line makes the file larger than 2000 bytes, so rewriting it runs into the
  // limit of 1024 set below.
  const std::string old = Section("; " + std::string(2000, '-') +
                                  "\r\nBitrate=64\r\nQuality=10\r\nUseChannelCoupling=FALSE\r\n");
  folder_.writeCfg(old);
  {
    // Lives only in this block, so the limit is lifted before the checks that follow.
    support::FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.active());
    rorovidu::WriteEncoderCfg(Record(C | L, 192, 55, 18000, 64, 256));
  }
  EXPECT_EQ(folder_.readCfg(), old);
  // A single entry means that the failed write left no partial file beside the settings.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
  const ParamPtr param = Read();
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(*param, Record(0, 64, 10, -1, 48, 352));
}
#endif

// The dialog may store settings while an encoding pass loads them on its own thread; each key
// a reader sees must be one that some write put there, never a default from a half-written file.
TEST_F(EncoderCfgTest, ReaderOnAnotherThreadNeverSeesAHalfWrittenFile) {
  // The two records differ in each number compared below, and none of those numbers is a default
  // (128, 40, -1, 48, 352). A default in a result therefore means that a key was missing when it
  // was read.
  const VorbisEncParam first = Record(C | L, 192, 10, 15000, 64, 256);
  const VorbisEncParam second = Record(L | H, 224, 20, 16000, 80, 288);
  // Written before the thread starts, so the first read already finds a complete file.
  rorovidu::WriteEncoderCfg(first);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int round = 0; round < 40; ++round) {
      rorovidu::WriteEncoderCfg(round % 2 == 0 ? second : first);
    }
    done = true;
  });
  int reads = 0;
  // The second condition guarantees at least one read even if the writer finishes before this loop
  // begins.
  while (!done || reads == 0) {
    const ParamPtr param = Read();
    if (param == nullptr) {
      ADD_FAILURE() << "no record";
      // Leaves the loop rather than the test: a fatal check would return past join(), and
      // destroying a thread that is still joinable ends the program.
      break;
    }
    // Each field is checked by itself, so a record that mixes values of both writes passes. Only a
    // value that neither write stored is an error.
    EXPECT_TRUE(param->Bitrate == first.Bitrate || param->Bitrate == second.Bitrate);
    EXPECT_TRUE(param->Quality == first.Quality || param->Quality == second.Quality);
    EXPECT_TRUE(param->LpfCutoff == first.LpfCutoff || param->LpfCutoff == second.LpfCutoff);
    EXPECT_TRUE(param->MinBitrate == first.MinBitrate || param->MinBitrate == second.MinBitrate);
    EXPECT_TRUE(param->MaxBitrate == first.MaxBitrate || param->MaxBitrate == second.MaxBitrate);
    ++reads;
  }
  writer.join();
}

}  // namespace
