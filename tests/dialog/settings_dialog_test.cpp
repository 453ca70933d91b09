/*
 * Drives the settings dialog as a host and a user would, then checks its controls, the record in
 * the host's slot and the text of Encoder.cfg. A test writes the file first, because the dialog
 * reads it while it is being created, then opens the dialog, acts on it and often presses OK to
 * see what is stored. Two scales recur in the numbers: the quality slider stands 10 above the
 * quality value, and the cut-off slider counts steps of 10 Hz.
 */
#include "dialog/settings_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "dialog/settings_dialog_template.h"
#include "encoder_setup/encoder_config.h"
#include "framework/host_control.h"
#include "platform/win_ui.h"
#include "settings/settings_path.h"
#include "settings_facts/bitrate_table.h"
#include "support/cfg_text.h"
#include "support/temp_settings_folder.h"
#include "vss/core.h"
#include "vss/fourcc.h"

namespace {

using support::CfgKeys;

using namespace rorovidu;

// The window property in which the dialog keeps the address of the host's slot; it is null when
// the dialog was opened without one.
constexpr const char* kSlotProperty = "VORBISENCPARAM";

// The section name has to be the one in kSettingsSection, or the reader finds no keys and the
// dialog shows defaults.
std::string Cfg(const std::string& lines) {
  return "[aotuvEncoder]\r\n" + lines;
}

// The remainder is padded to three digits: 96050 gives "96.050 kbps", not "96.50 kbps".
std::string NominalText(int bitsPerSecond) {
  char text[32];
  wsprintfA(text, "%d.%03d kbps", bitsPerSecond / 1000, bitsPerSecond % 1000);
  return text;
}

std::string HertzText(int hertz) {
  return std::to_string(hertz) + " Hz";
}

// The host's side of one open dialog: its record slot and the window.
class SettingsDialogTest : public ::testing::Test {
 public:
  // folder_ is a member, so it is constructed before this runs and the path is built with the
  // temporary folder in place.
  void SetUp() override { BuildSettingsPath(); }

  // The window goes before the record, since the dialog still knows the slot's address. The last
  // call ends simulated allocation failure even when a test stopped before doing so itself.
  void TearDown() override {
    if (IsWindow(window_))
      DestroyWindow(window_);
    CoreFree(slot_);
    CoreFailAllocationsAfter(-1);
  }

  // The slot travels as the creation parameter and arrives with WM_INITDIALOG. The instance is
  // found from the template's address, so the test does not depend on ModuleInstance, which stays
  // null until the module entry has run.
  HWND Open(VorbisEncParam** slot) {
    const HINSTANCE instance = platform::ModuleHandleOf(&SettingsDialogTemplate);
    window_ = CreateDialogParamA(instance, MAKEINTRESOURCEA(kSettingsDialogResource), nullptr,
                                 SettingsDialogProc, reinterpret_cast<LPARAM>(slot));
    return window_;
  }
  HWND OpenOnSlot() { return Open(&slot_); }

  HWND Item(int id) const { return GetDlgItem(window_, id); }
  std::string Text(int id) const {
    char text[256];
    GetDlgItemTextA(window_, id, text, sizeof text);
    return text;
  }
  LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendDlgItemMessageA(window_, id, message, wParam, lParam);
  }
  int Position(int id) const { return static_cast<int>(Send(id, TBM_GETPOS)); }
  int Selection(int id) const { return static_cast<int>(Send(id, CB_GETCURSEL)); }
  bool Checked(int id) const { return Send(id, BM_GETCHECK) == BST_CHECKED; }
  bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }

  // A user's drag of the thumb to `position`, released there.
  void Drag(int id, int position) const {
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // its own checks fail later.
    ASSERT_TRUE(UserScrollTrackbar(Item(id), TB_THUMBTRACK, position));
    UserScrollTrackbar(Item(id), TB_THUMBPOSITION, position);
    UserScrollTrackbar(Item(id), TB_ENDTRACK, 0);
  }
  // For moves that carry no position of their own, such as a page or a jump to the end; the 0 is
  // only a filler.
  void Step(int id, WORD code) const {
    ASSERT_TRUE(UserScrollTrackbar(Item(id), code, 0));
    UserScrollTrackbar(Item(id), TB_ENDTRACK, 0);
  }
  void Click(int id) const { ASSERT_TRUE(UserClick(Item(id))); }
  void Pick(int id, int index) const { ASSERT_TRUE(UserPickListItem(Item(id), index)); }
  void PressOk() const { Click(IDOK); }

  // Works from what the controls show now, so call it after the action under test. A selection
  // outside the list counts as 128 kbps, the same fallback the dialog uses.
  int ExpectedLowpass() const {
    const int index = Selection(IDC_MODE);
    const int bitrate =
        index >= 0 && index <= 13 ? BitrateTable[static_cast<std::size_t>(index)] : 128;
    return EstimateDefaultLowpass(Position(IDC_QUALITY) - 10, bitrate);
  }

  support::TempSettingsFolder folder_;
  // After a successful opening this is the record the dialog put there, and the fixture frees it
  // in TearDown.
  VorbisEncParam* slot_ = nullptr;
  HWND window_ = nullptr;
};

bool Contains(const std::vector<VssWindow>& windows, HWND window) {
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

TEST_F(SettingsDialogTest, OpeningReplacesTheSlotsRecordAndShowsTheFile) {
  folder_.writeCfg(
      Cfg("UseChannelCoupling=FALSE\r\nBitrate=192\r\nQuality=55\r\nLPF CutOff Freq=16000\r\n"
          "UseBitrateLimit=TRUE\r\nUseHardLimit=FALSE\r\nMinBitrate=96\r\nMaxBitrate=256\r\n"));
  // A record on the stack stands in for what a host held before; opening may replace the pointer
  // but must neither free nor change the record.
  VorbisEncParam held{kFourCC_ABFW, 32, FlagChannelCoupling, -1, 40, -1, 48, 352};
  slot_ = &held;
  ASSERT_NE(OpenOnSlot(), nullptr);
  // TearDown passes slot_ to CoreFree, which must not get a stack address, so the slot is cleared
  // before the test fails.
  if (slot_ == &held) {
    slot_ = nullptr;
    FAIL() << "the slot still holds the record it held before";
  }
  ASSERT_NE(slot_, nullptr);
  EXPECT_EQ(held.Bitrate, -1) << "the record the slot held before is left alone";
  EXPECT_EQ(slot_->Bitrate, 192);
  EXPECT_EQ(slot_->LpfCutoff, 16000);
  EXPECT_EQ(GetPropA(window_, kSlotProperty), static_cast<HANDLE>(&slot_));

  // The mode list has one entry for each of the 14 in BitrateTable. The range lists leave out
  // quality mode, so their positions are one lower than the table's.
  EXPECT_EQ(Send(IDC_MODE, CB_GETCOUNT), 14);
  EXPECT_EQ(Send(IDC_MIN_BITRATE, CB_GETCOUNT), 13);
  EXPECT_EQ(Send(IDC_MAX_BITRATE, CB_GETCOUNT), 13);
  EXPECT_EQ(Selection(IDC_MODE), 8);
  EXPECT_EQ(Text(IDC_MODE), "192kbps");
  // Quality 55 plus the slider's offset of 10.
  EXPECT_EQ(Position(IDC_QUALITY), 65);
  EXPECT_EQ(Text(IDC_QUALITY_TEXT), "0.55");
  // In bitrate mode the quality is still shown but cannot be changed.
  EXPECT_FALSE(Enabled(IDC_QUALITY));
  EXPECT_FALSE(Enabled(IDC_QUALITY_TEXT));
  EXPECT_FALSE(Enabled(IDC_QUALITY_LABEL));
  EXPECT_TRUE(Enabled(IDC_BITRATE_LIMIT));
  EXPECT_TRUE(Enabled(IDC_HARD_LIMIT));
  EXPECT_FALSE(Checked(IDC_COUPLING));
  EXPECT_TRUE(Checked(IDC_USE_LOWPASS));
  EXPECT_TRUE(Enabled(IDC_LOWPASS));
  // 16000 Hz in steps of 10 Hz.
  EXPECT_EQ(Position(IDC_LOWPASS), 1600);
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), "16000 Hz");
  EXPECT_EQ(Text(IDC_MIN_BITRATE), "96kbps");
  EXPECT_EQ(Text(IDC_MAX_BITRATE), "256kbps");
  EXPECT_TRUE(Checked(IDC_BITRATE_LIMIT));
  EXPECT_FALSE(Checked(IDC_HARD_LIMIT));
  EXPECT_TRUE(Enabled(IDC_MIN_BITRATE));
  EXPECT_TRUE(Enabled(IDC_MAX_BITRATE));
  EXPECT_EQ(Text(IDC_NOMINAL_TEXT), "192.000 kbps");

  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(Contains(CoreListDialogs(), window_));
  EXPECT_TRUE(Contains(CoreListPreparedDialogs(), window_));
}

TEST_F(SettingsDialogTest, QualityModeFromTheFileEnablesTheQualityControlsOnly) {
  // The limit is set in the file on purpose: the reader drops it in quality mode, so the range
  // fields must stay disabled.
  folder_.writeCfg(Cfg("Bitrate=-1\r\nQuality=25\r\nUseBitrateLimit=TRUE\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  EXPECT_EQ(Selection(IDC_MODE), 0);
  EXPECT_EQ(Text(IDC_MODE), "品質ベース");
  EXPECT_TRUE(Enabled(IDC_QUALITY));
  EXPECT_TRUE(Enabled(IDC_QUALITY_TEXT));
  EXPECT_TRUE(Enabled(IDC_QUALITY_LABEL));
  EXPECT_FALSE(Enabled(IDC_BITRATE_LIMIT));
  EXPECT_FALSE(Enabled(IDC_HARD_LIMIT));
  EXPECT_FALSE(Enabled(IDC_MIN_BITRATE));
  EXPECT_FALSE(Enabled(IDC_MAX_BITRATE));
  // Without a cut-off key the record holds -1. The box is then unchecked, and the disabled slider
  // shows the cut-off estimated for quality 25.
  EXPECT_FALSE(Checked(IDC_USE_LOWPASS));
  EXPECT_FALSE(Enabled(IDC_LOWPASS));
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), HertzText(EstimateDefaultLowpass(25, -1)));
  EXPECT_EQ(Position(IDC_LOWPASS), EstimateDefaultLowpass(25, -1) / 10);
  // The second argument is the coupling, which is on because the file does not mention it.
  EXPECT_EQ(Text(IDC_NOMINAL_TEXT), NominalText(EstimateNominalBitrate(25, true)));
}

// What the user sees when the dialog has no record to start from.
void ExpectBuiltInDefaults(const SettingsDialogTest& test) {
  // These values have to agree with the defaults ReadEncoderCfg uses for missing keys: 128 kbps at
  // list position 6, quality 40, no cut-off, 48 to 352 kbps and coupling on.
  EXPECT_EQ(test.Selection(IDC_MODE), 6);
  EXPECT_EQ(test.Position(IDC_QUALITY), 50);
  EXPECT_EQ(test.Text(IDC_QUALITY_TEXT), "0.40");
  EXPECT_TRUE(test.Checked(IDC_COUPLING));
  EXPECT_FALSE(test.Checked(IDC_USE_LOWPASS));
  EXPECT_FALSE(test.Enabled(IDC_LOWPASS));
  EXPECT_EQ(test.Text(IDC_LOWPASS_TEXT), HertzText(EstimateDefaultLowpass(40, 128)));
  EXPECT_EQ(test.Text(IDC_MIN_BITRATE), "48kbps");
  EXPECT_EQ(test.Text(IDC_MAX_BITRATE), "352kbps");
  EXPECT_FALSE(test.Checked(IDC_BITRATE_LIMIT));
  EXPECT_FALSE(test.Checked(IDC_HARD_LIMIT));
  EXPECT_FALSE(test.Enabled(IDC_MIN_BITRATE));
  EXPECT_FALSE(test.Enabled(IDC_MAX_BITRATE));
  EXPECT_EQ(test.Text(IDC_NOMINAL_TEXT), "128.000 kbps");
}

// Each value here differs from its built-in default, so a dialog that took anything from the file
// would fail ExpectBuiltInDefaults.
const std::string kFileUnlikeDefaults =
    Cfg("UseChannelCoupling=FALSE\r\nBitrate=256\r\nQuality=70\r\nLPF CutOff Freq=12000\r\n"
        "UseHardLimit=TRUE\r\nMinBitrate=64\r\nMaxBitrate=320\r\n");

TEST_F(SettingsDialogTest, ANullSlotShowsTheBuiltInDefaultsAndOkWritesNothing) {
  folder_.writeCfg(kFileUnlikeDefaults);
  ASSERT_NE(Open(nullptr), nullptr);
  ExpectBuiltInDefaults(*this);
  EXPECT_EQ(GetPropA(window_, kSlotProperty), nullptr);
  PressOk();
  EXPECT_FALSE(IsWindow(window_));
  // Comparing the whole text also catches a rewrite that changes only order or spelling.
  EXPECT_EQ(folder_.readCfg(), kFileUnlikeDefaults);
}

TEST_F(SettingsDialogTest, AFailedAllocationLeavesTheSlotNullAndOkWritesNothing) {
  folder_.writeCfg(kFileUnlikeDefaults);
  VorbisEncParam held{};
  // Starting from a non-null slot proves that the dialog itself wrote the null checked below.
  slot_ = &held;
  // Zero makes the very next core allocation fail, which is the one for the record; -1 right after
  // the opening lets allocations succeed again.
  CoreFailAllocationsAfter(0);
  ASSERT_NE(OpenOnSlot(), nullptr);
  CoreFailAllocationsAfter(-1);
  EXPECT_EQ(slot_, nullptr);
  ExpectBuiltInDefaults(*this);
  PressOk();
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(folder_.readCfg(), kFileUnlikeDefaults);
}

// Every way out of the dialog: the two that save, the two that discard.
struct Ending {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing.
  void (*end)(HWND dialog);
  bool saves;
};

const Ending kEndings[] = {
    {"OkButton", [](HWND dialog) { UserClick(GetDlgItem(dialog, IDOK)); }, true},
    {"EnterKey", [](HWND dialog) { UserPressKey(dialog, VK_RETURN); }, true},
    {"EscapeKey", [](HWND dialog) { UserPressKey(dialog, VK_ESCAPE); }, false},
    {"CloseBox",
     [](HWND dialog) {
       // The close box takes effect through a posted message, so the window still exists until the
       // queue is run; the other endings need no such step.
       UserCloseBox(dialog);
       DispatchPostedMessages();
     },
     false},
};

// GoogleTest finds this overload by argument lookup and prints the name in a failure message
// instead of the raw bytes of the struct.
void PrintTo(const Ending& value, std::ostream* out) {
  *out << value.name;
}

class EndingTest : public SettingsDialogTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, SavesOnlyOnOkAndAlwaysUnregistersTheWindow) {
  const std::string file = Cfg("Bitrate=-1\r\nQuality=30\r\n");
  folder_.writeCfg(file);
  ASSERT_NE(OpenOnSlot(), nullptr);
  // Position 90 is quality 80, unlike the 30 in the file, so a saved change and a discarded one
  // can be told apart.
  Drag(IDC_QUALITY, 90);
  GetParam().end(window_);

  EXPECT_FALSE(IsWindow(window_));
  // A window left in the core's list would be a dead handle there, so this must hold for the
  // discarding endings as well.
  EXPECT_FALSE(Contains(CoreListDialogs(), window_));
  ASSERT_NE(slot_, nullptr);
  if (GetParam().saves) {
    EXPECT_EQ(slot_->Quality, 80);
    EXPECT_EQ(CfgKeys(folder_.readCfg())["Quality"], "80");
  } else {
    EXPECT_EQ(slot_->Quality, 30) << "the slot keeps the record read at opening";
    EXPECT_EQ(folder_.readCfg(), file);
  }
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Endings, EndingTest, ::testing::ValuesIn(kEndings),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsDialogTest, OkWritesEveryKeyFromTheControls) {
  folder_.writeCfg(Cfg("Bitrate=128\r\nUseBitrateLimit=TRUE\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // The order of these steps matters. A new mode or a coupling click moves the cut-off back to its
  // default, and the cut-off slider is disabled until its box is checked, so the drag comes after
  // all three.
  Pick(IDC_MODE, 10);  // 256 kbps
  // The file has no coupling key, so the box starts checked and this click clears it.
  Click(IDC_COUPLING);
  Click(IDC_HARD_LIMIT);
  Click(IDC_USE_LOWPASS);
  Drag(IDC_LOWPASS, 1234);
  ASSERT_TRUE(UserEditText(Item(IDC_MIN_BITRATE), "96", 2, 2));
  ASSERT_TRUE(UserEditText(Item(IDC_MAX_BITRATE), "320", 3, 3));
  PressOk();

  ASSERT_NE(slot_, nullptr);
  const VorbisEncParam expected{kFourCC_ABFW, 32, FlagBitrateLimit | FlagHardLimit, 256, 40, 12340,
                                96,           320};
  // Compares all 32 bytes at once, including FourCC and Size, which OK must leave as they were.
  // This works because the eight four-byte fields leave no padding.
  EXPECT_EQ(std::memcmp(slot_, &expected, sizeof expected), 0)
      << "flags " << slot_->Flags << " bitrate " << slot_->Bitrate << " cut-off "
      << slot_->LpfCutoff << " min " << slot_->MinBitrate << " max " << slot_->MaxBitrate;
  const std::vector<std::pair<std::string, std::string>> written{
      {"UseChannelCoupling", "FALSE"}, {"Bitrate", "256"},      {"Quality", "40"},
      {"LPF CutOff Freq", "12340"},    {"MinBitrate", "96"},    {"MaxBitrate", "320"},
      {"UseBitrateLimit", "TRUE"},     {"UseHardLimit", "TRUE"}};
  const auto keys = CfgKeys(folder_.readCfg());
  // Comparing whole maps fails on a missing key and on an additional one; the order in the file is
  // not checked.
  EXPECT_EQ(keys, (std::map<std::string, std::string>(written.begin(), written.end())));
}

TEST_F(SettingsDialogTest, AQualityBeyondTheSliderIsShownAsReadAndStoredAsTheSliderHasIt) {
  folder_.writeCfg(Cfg("Bitrate=-1\r\nQuality=500\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // The slider ends at 110, so the thumb stops there while the readout still shows 500 hundredths
  // from the record. OK reads the slider and stores 110 - 10 = 100.
  EXPECT_EQ(Position(IDC_QUALITY), 110);
  EXPECT_EQ(Text(IDC_QUALITY_TEXT), "5.00");
  PressOk();
  EXPECT_EQ(slot_->Quality, 100);
  EXPECT_EQ(CfgKeys(folder_.readCfg())["Quality"], "100");
}

TEST_F(SettingsDialogTest, ACutOffBetweenSliderStepsIsShownAsReadAndStoredOnTheStep) {
  folder_.writeCfg(Cfg("LPF CutOff Freq=18005\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // 18005 / 10 drops the remainder, and OK stores 1800 * 10 = 18000.
  EXPECT_EQ(Position(IDC_LOWPASS), 1800);
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), "18005 Hz");
  PressOk();
  EXPECT_EQ(slot_->LpfCutoff, 18000);
  EXPECT_EQ(CfgKeys(folder_.readCfg())["LPF CutOff Freq"], "18000");
}

TEST_F(SettingsDialogTest, AnUncheckedCutOffBoxStoresNoCutOffAndKeepsTheSliderWhereItWas) {
  folder_.writeCfg(Cfg("LPF CutOff Freq=15000\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  Click(IDC_USE_LOWPASS);
  EXPECT_FALSE(Enabled(IDC_LOWPASS));
  EXPECT_EQ(Position(IDC_LOWPASS), 1500);
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), "15000 Hz");
  PressOk();
  // The box alone decides this: the slider still stands at 1500, yet -1 is stored, which the
  // reader takes as no cut-off.
  EXPECT_EQ(slot_->LpfCutoff, -1);
  EXPECT_EQ(CfgKeys(folder_.readCfg())["LPF CutOff Freq"], "-1");
}

TEST_F(SettingsDialogTest, CheckingTheCutOffBoxShowsTheDefaultCutOff) {
  folder_.writeCfg(Cfg("Bitrate=-1\r\nQuality=60\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // Moves the quality from the file's 60 to 10, so the cut-off shown next must come from the
  // slider and not from the record read at opening.
  Drag(IDC_QUALITY, 20);
  Click(IDC_USE_LOWPASS);
  EXPECT_TRUE(Enabled(IDC_LOWPASS));
  EXPECT_EQ(Position(IDC_LOWPASS), EstimateDefaultLowpass(10, -1) / 10);
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), HertzText(EstimateDefaultLowpass(10, -1)));
}

// The estimates run again on each of these, and the cut-off the user chose gives way.
struct Recompute {
  const char* name;
  // Gets the fixture itself, because the actions need its helpers and the open window.
  void (*act)(SettingsDialogTest& test);
};

void PrintTo(const Recompute& value, std::ostream* out) {
  *out << value.name;
}

class RecomputeTest : public SettingsDialogTest, public ::testing::WithParamInterface<Recompute> {};

// From quality 50 these lead to quality 85, quality 40 (one page is 10 steps), 80 kbps, and
// coupling off with the quality unchanged.
const Recompute kRecomputes[] = {
    {"QualitySliderDrag", [](SettingsDialogTest& test) { test.Drag(IDC_QUALITY, 95); }},
    {"QualitySliderPage", [](SettingsDialogTest& test) { test.Step(IDC_QUALITY, TB_PAGEUP); }},
    {"ModeChange", [](SettingsDialogTest& test) { test.Pick(IDC_MODE, 3); }},
    {"CouplingToggle", [](SettingsDialogTest& test) { test.Click(IDC_COUPLING); }},
};

TEST_P(RecomputeTest, MovesTheCutOffToTheDefaultAndRefreshesTheNominalBitrate) {
  folder_.writeCfg(Cfg("Bitrate=-1\r\nQuality=50\r\nLPF CutOff Freq=11000\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // The cut-off is moved away from the file's 11000 as well, so that going back to the file's
  // value would not pass as a recomputation.
  Drag(IDC_LOWPASS, 1000);
  ASSERT_EQ(Text(IDC_LOWPASS_TEXT), "10000 Hz");

  GetParam().act(*this);

  // Only the value gives way: the user's choice to set a cut-off stays on.
  EXPECT_TRUE(Checked(IDC_USE_LOWPASS));
  EXPECT_EQ(Position(IDC_LOWPASS), ExpectedLowpass() / 10);
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), HertzText(ExpectedLowpass()));
  // The selection comes from a valid pick or from the file, so it can index the table directly. A
  // bitrate is converted to bits per second; quality mode has -1 here and needs the estimate.
  const int bitrate = BitrateTable[static_cast<std::size_t>(Selection(IDC_MODE))];
  const int nominal =
      bitrate > 0 ? bitrate * 1000
                  : EstimateNominalBitrate(Position(IDC_QUALITY) - 10, Checked(IDC_COUPLING));
  EXPECT_EQ(Text(IDC_NOMINAL_TEXT), NominalText(nominal));
}

INSTANTIATE_TEST_SUITE_P(Actions, RecomputeTest, ::testing::ValuesIn(kRecomputes),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsDialogTest, TheQualityReadoutFollowsTheSlider) {
  folder_.writeCfg(Cfg("Bitrate=-1\r\nQuality=50\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // The moves form a chain, and each relative one starts where the last ended: 110, a line up to
  // 109, a page up to 99, then the thumb to 60 and a line down to 61. The readout is position
  // minus 10 in hundredths, so 0 reads "-0.10".
  const struct {
    WORD code;
    int position;
    const char* readout;
  } kMoves[] = {
      {TB_TOP, 0, "-0.10"},           {TB_THUMBTRACK, 10, "0.00"}, {TB_THUMBTRACK, 15, "0.05"},
      {TB_BOTTOM, 110, "1.00"},       {TB_LINEUP, 109, "0.99"},    {TB_PAGEUP, 99, "0.89"},
      {TB_THUMBPOSITION, 60, "0.50"}, {TB_LINEDOWN, 61, "0.51"},
  };
  for (const auto& move : kMoves) {
    ASSERT_TRUE(UserScrollTrackbar(Item(IDC_QUALITY), move.code, move.position));
    EXPECT_EQ(Position(IDC_QUALITY), move.position);
    EXPECT_EQ(Text(IDC_QUALITY_TEXT), move.readout) << "scroll code " << move.code;
    EXPECT_EQ(Text(IDC_NOMINAL_TEXT),
              NominalText(EstimateNominalBitrate(move.position - 10, true)));
  }
  // The end of a gesture and a message from anything but a slider leave the readout alone.
  SetDlgItemTextA(window_, IDC_QUALITY_TEXT, "unchanged");
  // The marker text would be overwritten by any refresh. The second message has a null control
  // handle, so it names no slider although its code is a valid one.
  UserScrollTrackbar(Item(IDC_QUALITY), TB_ENDTRACK, 0);
  SendMessageA(window_, WM_HSCROLL, MAKEWPARAM(TB_LINEDOWN, 0), 0);
  EXPECT_EQ(Text(IDC_QUALITY_TEXT), "unchanged");
}

TEST_F(SettingsDialogTest, TheCutOffReadoutFollowsItsSliderInTenHertzSteps) {
  folder_.writeCfg(Cfg("LPF CutOff Freq=15000\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // Both sliders report through WM_HSCROLL to the same dialog, so moving this one must not touch
  // the quality readout.
  const std::string quality = Text(IDC_QUALITY_TEXT);
  // A page is 50 steps: 1500 becomes 1550, which reads 15500 Hz. The end of the slider, 4800, is
  // kMaxLpfCutoff.
  Step(IDC_LOWPASS, TB_PAGEDOWN);
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), "15500 Hz");
  Step(IDC_LOWPASS, TB_BOTTOM);
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), "48000 Hz");
  Drag(IDC_LOWPASS, 1);
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), "10 Hz");
  EXPECT_EQ(Text(IDC_QUALITY_TEXT), quality);
}

TEST_F(SettingsDialogTest, BitrateModeShowsTheChosenBitrateAsTheNominal) {
  folder_.writeCfg(Cfg("Bitrate=-1\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // Positions 13 and 1 are the highest and lowest bitrates; position 0 is quality mode and has no
  // fixed nominal.
  Pick(IDC_MODE, 13);
  EXPECT_EQ(Text(IDC_NOMINAL_TEXT), "352.000 kbps");
  Pick(IDC_MODE, 1);
  EXPECT_EQ(Text(IDC_NOMINAL_TEXT), "48.000 kbps");
}

TEST_F(SettingsDialogTest, TheModeDecidesWhichControlsAreEnabled) {
  folder_.writeCfg(Cfg("Bitrate=128\r\nUseHardLimit=TRUE\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // One limit is enough to enable the range fields; here it is the hard limit from the file.
  ASSERT_TRUE(Enabled(IDC_MIN_BITRATE));

  Pick(IDC_MODE, 0);
  EXPECT_TRUE(Enabled(IDC_QUALITY));
  EXPECT_TRUE(Enabled(IDC_QUALITY_TEXT));
  EXPECT_TRUE(Enabled(IDC_QUALITY_LABEL));
  EXPECT_FALSE(Enabled(IDC_BITRATE_LIMIT));
  EXPECT_FALSE(Enabled(IDC_HARD_LIMIT));
  EXPECT_FALSE(Enabled(IDC_MIN_BITRATE));
  EXPECT_FALSE(Enabled(IDC_MAX_BITRATE));
  EXPECT_TRUE(Checked(IDC_HARD_LIMIT)) << "a disabled box keeps its check";

  // Coming back to a bitrate brings the range fields back as well, because the box kept its check
  // while it was disabled.
  Pick(IDC_MODE, 4);
  EXPECT_FALSE(Enabled(IDC_QUALITY));
  EXPECT_FALSE(Enabled(IDC_QUALITY_TEXT));
  EXPECT_FALSE(Enabled(IDC_QUALITY_LABEL));
  EXPECT_TRUE(Enabled(IDC_BITRATE_LIMIT));
  EXPECT_TRUE(Enabled(IDC_HARD_LIMIT));
  EXPECT_TRUE(Enabled(IDC_MIN_BITRATE)) << "the hard limit is still checked";
  EXPECT_TRUE(Enabled(IDC_MAX_BITRATE));

  // With this click neither limit is checked, so the range fields close; the other limit alone
  // opens them again below.
  Click(IDC_HARD_LIMIT);
  EXPECT_FALSE(Enabled(IDC_MIN_BITRATE));
  EXPECT_FALSE(Enabled(IDC_MAX_BITRATE));
  Click(IDC_BITRATE_LIMIT);
  EXPECT_TRUE(Enabled(IDC_MIN_BITRATE));
  EXPECT_TRUE(Enabled(IDC_MAX_BITRATE));
}

TEST_F(SettingsDialogTest, OkInQualityModeDropsTheLimitsOfDisabledBoxes) {
  folder_.writeCfg(Cfg("Bitrate=128\r\nUseBitrateLimit=TRUE\r\nUseHardLimit=TRUE\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  Pick(IDC_MODE, 0);
  // Both boxes still show a check at this point, so OK has to look at the mode and not only at the
  // boxes.
  ASSERT_TRUE(Checked(IDC_BITRATE_LIMIT));
  ASSERT_TRUE(Checked(IDC_HARD_LIMIT));
  PressOk();
  EXPECT_EQ(slot_->Bitrate, -1);
  EXPECT_EQ(slot_->Flags, FlagChannelCoupling);
  auto keys = CfgKeys(folder_.readCfg());
  EXPECT_EQ(keys["Bitrate"], "-1");
  EXPECT_EQ(keys["UseBitrateLimit"], "FALSE");
  EXPECT_EQ(keys["UseHardLimit"], "FALSE");
}

TEST_F(SettingsDialogTest, OkReplacesTheWholeFlagsWord) {
  folder_.writeCfg(Cfg("Bitrate=-1\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // Sets bits in the record that no control stands for. OK must build the word from the controls
  // alone instead of changing single bits in the old one.
  slot_->Flags |= 0xFFFFFFF0u;
  PressOk();
  EXPECT_EQ(slot_->Flags, FlagChannelCoupling);
}

TEST_F(SettingsDialogTest, AModeSelectionOutsideTheTableCountsAsTheFallbackBitrate) {
  folder_.writeCfg(Cfg("Bitrate=-1\r\nQuality=10\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // Clears the selection. CB_SETCURSEL sends no notification of its own, so the WM_COMMAND a
  // user's pick would cause is sent by hand.
  Send(IDC_MODE, CB_SETCURSEL, static_cast<WPARAM>(-1));
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_MODE, CBN_SELENDOK),
               reinterpret_cast<LPARAM>(Item(IDC_MODE)));
  EXPECT_EQ(Text(IDC_NOMINAL_TEXT), "128.000 kbps");
  EXPECT_EQ(Text(IDC_LOWPASS_TEXT), HertzText(EstimateDefaultLowpass(10, 128)));
  PressOk();
  // The fallback applies to the stored record as well as to the readouts, so no index of -1
  // reaches the table.
  EXPECT_EQ(slot_->Bitrate, 128);
}

// What the user leaves in a range field, and what OK makes of it at 128 kbps.
struct RangeEntry {
  const char* name;
  int field;
  const char* entered;
  bool pasted;  // else typed key by key over the whole field
  // The field's text before OK is pressed: already a number with its unit, but not yet fitted to
  // the bitrate.
  const char* shown;
  // Both stored values are listed because an entry in one field must leave the other at its
  // default of 48 or 352.
  int storedMin;
  int storedMax;
};

// The stored minimum lies between 0 and 128 and the stored maximum is at least 128: a minimum of
// 200 is shown as entered and stored as 128, and a pasted -5 is stored as 0. Text that starts with
// no number, or with one too large for 32 bits, counts as 0, which as a maximum becomes 128.
const RangeEntry kRangeEntries[] = {
    {"LettersInMinimum", IDC_MIN_BITRATE, "abc", false, "0kbps", 0, 352},
    {"LettersInMaximum", IDC_MAX_BITRATE, "abc", false, "0kbps", 48, 128},
    {"MaximumBelowBitrate", IDC_MAX_BITRATE, "64", false, "64kbps", 48, 128},
    {"MinimumAboveBitrate", IDC_MIN_BITRATE, "200", false, "200kbps", 128, 352},
    {"NumberThenText", IDC_MAX_BITRATE, "300 or so", false, "300kbps", 48, 300},
    // A lone minus sign reads as 0 the moment it is typed, so the digits come after a 0.
    {"MinusTyped", IDC_MIN_BITRATE, "-5", false, "5kbps", 5, 352},
    {"NegativePasted", IDC_MIN_BITRATE, "-5", true, "-5kbps", 0, 352},
    {"BlanksBeforeNumber", IDC_MAX_BITRATE, "  160", true, "160kbps", 48, 160},
    {"BeyondThe32BitRange", IDC_MAX_BITRATE, "99999999999", true, "0kbps", 48, 128},
};

void PrintTo(const RangeEntry& value, std::ostream* out) {
  *out << value.name;
}

class RangeEntryTest : public SettingsDialogTest,
                       public ::testing::WithParamInterface<RangeEntry> {};

TEST_P(RangeEntryTest, TheFieldShowsANumberInKbpsAndOkStoresItWithinTheRules) {
  // The limit is on so that the range fields are enabled and a user can type in them.
  folder_.writeCfg(Cfg("Bitrate=128\r\nUseBitrateLimit=TRUE\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  const RangeEntry& entry = GetParam();
  if (entry.pasted) {
    // A paste changes the text once, with the caret at its end. Typed text is put in order after
    // each key, which is why "-5" ends differently in the two cases.
    const auto end = static_cast<DWORD>(std::strlen(entry.entered));
    ASSERT_TRUE(UserEditText(Item(entry.field), entry.entered, end, end));
  } else {
    ASSERT_TRUE(UserType(Item(entry.field), entry.entered));
  }
  EXPECT_EQ(Text(entry.field), entry.shown);
  PressOk();
  EXPECT_EQ(slot_->MinBitrate, entry.storedMin);
  EXPECT_EQ(slot_->MaxBitrate, entry.storedMax);
  auto keys = CfgKeys(folder_.readCfg());
  EXPECT_EQ(keys["MinBitrate"], std::to_string(entry.storedMin));
  EXPECT_EQ(keys["MaxBitrate"], std::to_string(entry.storedMax));
}

INSTANTIATE_TEST_SUITE_P(Entries, RangeEntryTest, ::testing::ValuesIn(kRangeEntries),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsDialogTest, EditingARangeFieldKeepsTheCaretWhereTheUserLeftIt) {
  folder_.writeCfg(Cfg("Bitrate=128\r\nUseBitrateLimit=TRUE\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // The caret stands between the digits and the unit, where it would be after typing the 2;
  // rewriting the text must not move it to an end.
  ASSERT_TRUE(UserEditText(Item(IDC_MIN_BITRATE), "482kbps", 3, 3));
  // Neither position can be 99 in so short a text, so a message that filled in nothing would show.
  DWORD start = 99, end = 99;
  Send(IDC_MIN_BITRATE, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
       reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(Text(IDC_MIN_BITRATE), "482kbps");
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(end, 3u);

  // The number ends at the x, so only the 4 is kept. The selection from 1 to 2 still fits the
  // shorter text and must survive the rewrite.
  ASSERT_TRUE(UserEditText(Item(IDC_MIN_BITRATE), "4x82kbps", 1, 2));
  Send(IDC_MIN_BITRATE, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
       reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(Text(IDC_MIN_BITRATE), "4kbps");
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 2u);
}

// A pick in a range list, snapped against the mode list's bitrate.
struct RangePick {
  const char* name;
  // A position in the mode list, which equals the table index; `picked` and `shown` count from the
  // range list and are one lower.
  int mode;
  int field;
  int picked;  // list position; entry p is table index p + 1
  int shown;
  const char* text;
};

// Mode 6 is 128 kbps, which is position 5 in a range list. A minimum picked at 12, 352 kbps, lies
// above it and snaps to 5, while one picked at 1, 64 kbps, stays. The last two rows do the same at
// the ends of the table, where the only allowed choice is the bitrate itself.
const RangePick kRangePicks[] = {
    {"MinimumAboveBitrate", 6, IDC_MIN_BITRATE, 12, 5, "128kbps"},
    {"MinimumBelowBitrate", 6, IDC_MIN_BITRATE, 1, 1, "64kbps"},
    {"MaximumBelowBitrate", 6, IDC_MAX_BITRATE, 1, 5, "128kbps"},
    {"MaximumAboveBitrate", 6, IDC_MAX_BITRATE, 12, 12, "352kbps"},
    {"MinimumAtLowestBitrate", 1, IDC_MIN_BITRATE, 3, 0, "48kbps"},
    {"MaximumAtHighestBitrate", 13, IDC_MAX_BITRATE, 0, 12, "352kbps"},
};

void PrintTo(const RangePick& value, std::ostream* out) {
  *out << value.name;
}

class RangePickTest : public SettingsDialogTest, public ::testing::WithParamInterface<RangePick> {};

TEST_P(RangePickTest, SnapsToTheChosenBitrate) {
  folder_.writeCfg(Cfg("Bitrate=128\r\nUseBitrateLimit=TRUE\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  const RangePick& pick = GetParam();
  // The mode comes first, because a pick is compared with the bitrate selected at that moment.
  Pick(IDC_MODE, pick.mode);
  Pick(pick.field, pick.picked);
  EXPECT_EQ(Selection(pick.field), pick.shown);
  EXPECT_EQ(Text(pick.field), pick.text);
}

INSTANTIATE_TEST_SUITE_P(Picks, RangePickTest, ::testing::ValuesIn(kRangePicks),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The fields are disabled in quality mode, so only a message can make a pick there.
TEST_F(SettingsDialogTest, InQualityModeARangePickStandsAsPicked) {
  folder_.writeCfg(Cfg("Bitrate=-1\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  for (const int field : {IDC_MIN_BITRATE, IDC_MAX_BITRATE}) {
    // 352 kbps as the minimum and 48 kbps as the maximum are the picks a lower or higher bitrate
    // would snap; quality mode has no bitrate to snap them to.
    const int picked = field == IDC_MIN_BITRATE ? 12 : 0;
    Send(field, CB_SETCURSEL, static_cast<WPARAM>(picked));
    // Setting the selection by message notifies nobody, so the change is reported to the dialog by
    // hand.
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(field, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(field)));
    EXPECT_EQ(Selection(field), picked);
  }
}

TEST_F(SettingsDialogTest, TheModeListActsOnlyOnAConfirmedSelection) {
  folder_.writeCfg(Cfg("Bitrate=-1\r\n"));
  ASSERT_NE(OpenOnSlot(), nullptr);
  // Position 5 is 112 kbps, the text that must stay away until the selection is confirmed.
  Send(IDC_MODE, CB_SETCURSEL, 5);
  const HWND mode = Item(IDC_MODE);
  EXPECT_EQ(SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_MODE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(mode)),
            0);
  EXPECT_TRUE(Enabled(IDC_QUALITY)) << "a selection change alone changes no mode";
  EXPECT_NE(Text(IDC_NOMINAL_TEXT), "112.000 kbps");
  // CBN_SELENDOK is the notification that the user accepted the entry, so only now do the controls
  // and the nominal bitrate follow the list.
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_MODE, CBN_SELENDOK),
               reinterpret_cast<LPARAM>(mode));
  EXPECT_FALSE(Enabled(IDC_QUALITY));
  EXPECT_EQ(Text(IDC_NOMINAL_TEXT), "112.000 kbps");
}

}  // namespace
