// What the module relies on from the system's functions, as one table of expectations. On Linux it
// runs against our imitation of them; in the Windows build against the system's own, under Wine.
// Each row states Windows' documented behaviour; where Wine does otherwise, the row records what
// Wine does and why that is Wine's deviation, not the behaviour to imitate.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win_profile.h"
#include "platform/win_text.h"
#include "platform/win_time.h"
#include "platform/win_ui.h"
#include "plugin/loaded_module.h"
#include "support/temp_settings_folder.h"
#include "vss/fourcc.h"
#include "vss/plugin_info.h"
#include "vss/vorbis_enc_param.h"

namespace {

// Tells Wine from Windows by an export that Wine adds to its ntdll. Builds for other systems
// answer false, so there each row is held to its `windows` text even when it also has a `wine`
// one.
bool UnderWine() {
#if defined(_WIN32)
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// One row of the table. `observe` is kept as a callable so that the system functions run inside
// the test body, not while the table is being built during static initialisation.
struct Expectation {
  const char* name;
  std::function<std::string()> observe;  // what the functions did, spelt out as text
  std::string windows;                   // Windows' documented behaviour, which ours follows
  // Left empty, this means Wine is expected to match `windows`. A row that sets it should set
  // `wineReason` too, because the failure message prints that reason.
  std::optional<std::string> wine = {};  // what Wine does instead, where it differs
  const char* wineReason = nullptr;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name as the parameter;
  // without it the struct would be shown as raw bytes.
  friend void PrintTo(const Expectation& e, std::ostream* out) { *out << e.name; }
};

// --- profile functions ----------------------------------------------------------------------

constexpr const char* kIni = "behaviour.ini";

// A fresh folder per row; the file holds `text`, or is absent when there is none.
class ProfileFile {
 public:
  // `path_` is built from `folder_`, so `folder_` has to stay declared first: members are
  // initialised in declaration order, whatever the order written here.
  explicit ProfileFile(const std::optional<std::string>& text)
      : path_(support::InFolder(folder_.path(), kIni)) {
    // With nullopt the file is not created, which is what the missing-file and create-the-file
    // rows depend on.
    if (text)
      support::WriteFileBytes(path_, *text);
  }
  const char* path() const { return path_.c_str(); }
  std::string text() const { return support::ReadFileBytes(path_); }

 private:
  support::TempSettingsFolder folder_;
  std::string path_;
};

// The returned closure owns a copy of `text` but holds `key` and `defaultText` as bare pointers,
// so these must outlive the table, as string literals do. `size` is what the function is told, and
// must not exceed the 64 bytes of the real buffer.
std::function<std::string()> ReadString(std::optional<std::string> text, const char* key,
                                        const char* defaultText, DWORD size = 64) {
  return [=] {
    ProfileFile file(text);
    char buffer[64];
    // The filler makes a misplaced terminator visible: in a zeroed buffer, a NUL that was not
    // written after the value would go unnoticed.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    const DWORD count = GetPrivateProfileStringA("S", key, defaultText, buffer, size, file.path());
    // The brackets show blanks at either end of the value. The count leaves out the NUL, so
    // "abcdef" read with size 4 gives "[abc] 3".
    return "[" + std::string(buffer) + "] " + std::to_string(count);
  };
}

std::function<std::string()> ReadInt(std::optional<std::string> text, int defaultValue) {
  return [=] {
    ProfileFile file(text);
    // The function returns an unsigned value; without the cast below, a stored -1 would be spelt
    // 4294967295.
    return std::to_string(
        static_cast<int>(GetPrivateProfileIntA("S", "k", defaultValue, file.path())));
  };
}

// Answers the function's result followed by the file's whole contents, so a row checks the
// untouched lines and the line endings as well as the key. A null `value` is passed on and asks
// for the key's removal.
std::function<std::string()> Write(std::optional<std::string> text, const char* section,
                                   const char* key, const char* value) {
  return [=] {
    ProfileFile file(text);
    const BOOL done = WritePrivateProfileStringA(section, key, value, file.path());
    return std::string(done ? "TRUE " : "FALSE ") + file.text();
  };
}

// --- text ---------------------------------------------------------------------------------

std::function<std::string()> Widen(UINT codePage, std::string bytes, int length,
                                   int destSize = 16) {
  // `destSize` may be at most 16, the capacity of `units`. A `length` of -1 reads up to the
  // terminator and converts it too, so the three bytes 82 A0 B1 give "3: 3042 FF71 0000".
  return [=] {
    WCHAR units[16] = {};
    // Flags of 0 ask for replacement characters where input is invalid, instead of failure. Size 0
    // goes with a null destination, the form that asks for the needed length.
    const int count = MultiByteToWideChar(codePage, 0, bytes.data(), length,
                                          destSize > 0 ? units : nullptr, destSize);
    std::string out = std::to_string(count) + ":";
    // In a size query `count` is the length needed, not the length stored, so no units are printed
    // and the row reads "2:" alone.
    for (int i = 0; destSize > 0 && i < count; ++i) {
      // A 16-bit unit takes a blank, four hex digits and the NUL, 6 of these 8 bytes.
      char unit[8];
      std::snprintf(unit, sizeof unit, " %04X", static_cast<unsigned>(units[i]));
      out += unit;
    }
    return out;
  };
}

std::function<std::string()> CompareIgnoringCase(const char* a, const char* b) {
  return [=] {
    // Only the sign of the result is specified, not its size, so the rows compare it as one of
    // three signs.
    const int order = lstrcmpiA(a, b);
    return std::string(order < 0 ? "<" : order > 0 ? ">" : "=");
  };
}

// Arguments are copied into the closure, but a `const char*` is copied as a pointer. `kLongText`
// can be passed through `c_str()` because it is a constant that lives as long as the table.
template <typename... Arguments>
std::function<std::string()> Format(const char* format, Arguments... arguments) {
  return [=] {
    // Larger than wsprintfA's 1024-byte output limit, so the cut at 1023 characters is the
    // function's own and not forced by this buffer.
    char buffer[1100];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    const int count = wsprintfA(buffer, format, arguments...);
    const std::string text(buffer);
    // A text longer than the limit is summed up by its length.
    return (text.size() > 64 ? std::to_string(text.size()) + " bytes" : text) + " " +
           std::to_string(count);
  };
}

// --- the C runtime's generator ---------------------------------------------------------------

std::string Draws(int count) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += (i > 0 ? " " : "") + std::to_string(platform::rand());
  return out;
}

// Seeds inside the closure, on the thread that runs the test, so the draws do not depend on which
// rows ran earlier.
std::function<std::string()> Seeded(unsigned seed) {
  return [=] {
    platform::srand(seed);
    return Draws(3);
  };
}

// Seeding this thread leaves a new thread's generator at its own start, seed 1.
std::string OtherThreadAfterSeeding() {
  // If the generator were shared, the new thread would carry on from this seed instead of giving
  // 41 and 18467.
  platform::srand(12345);
  std::string other;
  // The join comes before this thread draws again. The final 7584 is the first value after seed
  // 12345, so it also shows that the other thread's two draws did not advance this thread's
  // generator.
  std::thread([&] { other = Draws(2); }).join();
  return other + " / " + Draws(1);
}

// --- the settings dialog, driven by messages ------------------------------------------------

constexpr int kIdMode = 1000;
constexpr int kIdQuality = 1001;
constexpr int kIdNominal = 1008;
constexpr int kIdMin = 1010;
constexpr int kIdMax = 1011;
constexpr int kIdBitrateLimit = 1014;

// The module as a host uses it: its settings folder chosen before it is loaded, the dialog
// opened through the class table on a slot of the host's.
class OpenDialog {
 public:
  // Leaves `window_` null when the module gives no plugin info or class table; `Dialog` turns that
  // into a text of its own.
  explicit OpenDialog(const std::string& cfg) {
    folder_.writeCfg(cfg);
    // The module is held in an optional so that loading waits until this point, after the settings
    // file has been written.
    module_.emplace();
    VSSPluginInfo info{};
    VSSClassTable table{};
    if (module_->getPluginInfo() == nullptr || module_->getPluginInfo()(&info) != 0 ||
        info.getClassTable(&table) != 0) {
      return;
    }
    freeParam_ = table.freeParam;
    // The dialog is given the address of `slot_` itself, so this object has to stay where it is
    // while the window is open.
    window_ = static_cast<HWND>(table.createDialog(kFourCC_ABFW, 0, nullptr, &slot_));
  }
  // The window goes first, then the record, both while `module_` is still alive, since members are
  // destroyed after this body. The OK and Cancel rows have already closed the window by now, hence
  // the IsWindow check.
  ~OpenDialog() {
    if (window_ != nullptr && IsWindow(window_))
      DestroyWindow(window_);
    if (slot_ != nullptr && freeParam_ != nullptr)
      freeParam_(slot_);
  }
  // A copy would destroy the same window and free the same record a second time. Declaring these
  // also rules out implicit moves, which would change the slot's address.
  OpenDialog(const OpenDialog&) = delete;
  OpenDialog& operator=(const OpenDialog&) = delete;

  HWND window() const { return window_; }
  const support::TempSettingsFolder& folder() const { return folder_; }
  // May be null, so rows check it before reading a field and fall back to 0.
  const VorbisEncParam* record() const { return slot_; }

  LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendDlgItemMessageA(window_, id, message, wParam, lParam);
  }
  // Messages such as CB_SETCURSEL and BM_SETCHECK change a control without telling its parent, so
  // the notification a user's action would cause is sent separately. SendMessage returns after the
  // dialog has handled it, so a row can look at the result at once.
  void Notify(int id, WORD code) const {
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(GetDlgItem(window_, id)));
  }
  // The selection is set before the notification, as it would be after a user's choice, so a
  // handler that asks the list for its selection finds the new one.
  void Pick(int id, int index, WORD code) const {
    Send(id, CB_SETCURSEL, static_cast<WPARAM>(index));
    Notify(id, code);
  }
  std::string Text(int id) const {
    char text[64] = {};
    GetDlgItemTextA(window_, id, text, sizeof text);
    return text;
  }
  std::string Enabled(int id) const {
    return IsWindowEnabled(GetDlgItem(window_, id)) ? "on" : "off";
  }
  // A list with nothing selected answers CB_ERR, which appears here as -1.
  std::string Selection(int id) const { return std::to_string(Send(id, CB_GETCURSEL)); }

 private:
  // Declared before `module_`, so the folder exists before the module is loaded and is removed
  // after the module has gone.
  support::TempSettingsFolder folder_;
  std::optional<support::LoadedModule> module_;
  VorbisEncParam* slot_ = nullptr;
  VSSFreeParamProc freeParam_ = nullptr;
  HWND window_ = nullptr;
};

// `Dialog` puts this in front of each row's settings, so rows list keys alone; texts read back
// from the file include it.
const std::string kSection = "[aotuvEncoder]\r\n";

// Opens a new dialog on its own settings folder for each run and hands it to `scenario`. The
// dialog lives until the scenario has returned its text, so the scenario may read the window, the
// record and the file.
std::function<std::string()> Dialog(std::string cfg,
                                    std::function<std::string(const OpenDialog&)> scenario) {
  return [=] {
    OpenDialog dialog(kSection + cfg);
    // A failed load or creation becomes an ordinary mismatch in the row, instead of messages sent
    // to a null window.
    if (dialog.window() == nullptr)
      return std::string("no dialog window");
    return scenario(dialog);
  };
}

// Puts the mode, the enabled states and both limit texts in one string, so a single comparison
// also catches a control that changed when it should not have.
std::string ModeState(const OpenDialog& d) {
  return "mode=" + d.Selection(kIdMode) + " quality=" + d.Enabled(kIdQuality) +
         " limit=" + d.Enabled(kIdBitrateLimit) + " min=" + d.Enabled(kIdMin) + " " +
         d.Text(kIdMin) + " max=" + d.Enabled(kIdMax) + " " + d.Text(kIdMax);
}

// Longer than wsprintfA's 1024-byte output.
const std::string kLongText(1100, 'x');

constexpr const char* kWineProfileRewrite =
    "Wine parses the whole file and writes it back from what it parsed, without blank lines and "
    "spacing; Windows changes only the line of the key and keeps every other byte";

// Some byte strings are split after a hex escape because such an escape takes in all hex digits
// that follow: "\xA0a" would be one escape, not the byte A0 and the letter a. `kLongText` must
// stay defined above the table, which takes its pointer during initialisation.
const std::vector<Expectation> kExpectations = {
    // GetPrivateProfileStringA: the value, blanks trimmed, one pair of quotes removed, cut to
    // size - 1; the default with trailing blanks dropped when there is no such key.
    {"ProfileStringPlain", ReadString("[S]\r\nk=v\r\n", "k", "d"), "[v] 1"},
    {"ProfileStringNamesIgnoreCase", ReadString("[s]\r\nK=v\r\n", "k", "d"), "[v] 1"},
    {"ProfileStringBlanksTrimmed", ReadString("[S]\r\n  k  =  a b  \r\n", "k", "d"), "[a b] 3"},
    {"ProfileStringQuotesRemoved", ReadString("[S]\r\nk=\" a \"\r\n", "k", "d"), "[ a ] 3"},
    {"ProfileStringCutToSizeMinusOne", ReadString("[S]\r\nk=abcdef\r\n", "k", "d", 4), "[abc] 3"},
    {"ProfileStringEmptyValue", ReadString("[S]\r\nk=\r\n", "k", "d"), "[] 0"},
    {"ProfileStringMissingKey", ReadString("[S]\r\nj=v\r\n", "k", "dflt  "), "[dflt] 4"},
    {"ProfileStringMissingFile", ReadString(std::nullopt, "k", "dflt"), "[dflt] 4"},
    {"ProfileStringFirstDuplicateWins", ReadString("[S]\r\nk=1\r\nk=2\r\n", "k", "d"), "[1] 1"},
    {"ProfileStringCommentIsNoKey", ReadString("[S]\r\n;k=v\r\n", "k", "d"), "[d] 1"},
    // GetPrivateProfileIntA: the leading decimal number, negative ones as they are.
    {"ProfileIntPlain", ReadInt("[S]\r\nk=128\r\n", 7), "128"},
    {"ProfileIntMinusOne", ReadInt("[S]\r\nk=-1\r\n", 7), "-1"},
    {"ProfileIntTrailingText", ReadInt("[S]\r\nk=12abc\r\n", 7), "12"},
    {"ProfileIntNoDigits", ReadInt("[S]\r\nk=abc\r\n", 7), "0"},
    {"ProfileIntMissing", ReadInt("[S]\r\n", -9), "-9"},
    // WritePrivateProfileStringA: in place, at the end of the section, or a new section and file.
    {"ProfileWriteCreatesTheFile", Write(std::nullopt, "S", "k", "v"), "TRUE [S]\r\nk=v\r\n"},
    {"ProfileWriteReplacesInPlace", Write("[S]\r\na=1\r\nk=old\r\nb=2\r\n", "S", "k", "new"),
     "TRUE [S]\r\na=1\r\nk=new\r\nb=2\r\n"},
    {"ProfileWriteAppendsToTheSection", Write("[S]\r\na=1\r\n[T]\r\nb=2\r\n", "S", "k", "v"),
     "TRUE [S]\r\na=1\r\nk=v\r\n[T]\r\nb=2\r\n"},
    {"ProfileWriteAddsASection", Write("[T]\r\nb=2\r\n", "S", "k", "v"),
     "TRUE [T]\r\nb=2\r\n[S]\r\nk=v\r\n"},
    {"ProfileWriteNullValueRemovesTheKey", Write("[S]\r\na=1\r\nk=v\r\n", "S", "k", nullptr),
     "TRUE [S]\r\na=1\r\n"},
    {"ProfileWriteKeepsAHandMadeFile",
     Write("; mine\r\n[S]\r\nk = old\r\n\r\n[T]\r\nb=2\r\n", "S", "j", "v"),
     "TRUE ; mine\r\n[S]\r\nk = old\r\nj=v\r\n\r\n[T]\r\nb=2\r\n",
     "TRUE ; mine\r\n[S]\r\nk=old\r\nj=v\r\n[T]\r\nb=2\r\n", kWineProfileRewrite},
    // MultiByteToWideChar: -1 counts the NUL, size 0 asks, too small a buffer answers 0; invalid
    // UTF-8 becomes U+FFFD.
    {"WidenCp932", Widen(932, "\x82\xA0\xB1", -1), "3: 3042 FF71 0000"},
    {"WidenCp932Size",
     Widen(932,
           "\x82\xA0"
           "a",
           3, 0),
     "2:"},
    {"WidenTooSmall", Widen(932, "abc", 3, 2), "0:"},
    {"WidenUtf8", Widen(CP_UTF8, "\xE3\x81\x82\xF0\x9F\x98\x80", 7), "3: 3042 D83D DE00"},
    {"WidenUtf8StrayByte",
     Widen(CP_UTF8,
           "A\xFF"
           "B",
           3),
     "3: 0041 FFFD 0042"},
    {"WidenUtf8CutSequence", Widen(CP_UTF8, "A\xE3\x81", 3), "2: 0041 FFFD"},
    {"WidenUtf8BrokenSequence",
     Widen(CP_UTF8,
           "\xE3\x81"
           "A",
           3),
     "2: FFFD 0041"},
    {"WidenUtf8Overlong", Widen(CP_UTF8, "\xC0\xAF", 2), "2: FFFD FFFD"},
    {"WidenCp932CutCharacter", Widen(932, "a\x82", 2), "2: 0061 30FB"},
    {"WidenCp932BadTrailByte",
     Widen(932,
           "\x82"
           "AB",
           3),
     "2: 30FB 0042"},
    // lstrcmpiA on the ASCII words the module compares.
    {"CompareTrueFalse", CompareIgnoringCase("FALSE", "false"), "="},
    {"CompareMixedCase", CompareIgnoringCase("TrUe", "TRUE"), "="},
    {"CompareOrder", CompareIgnoringCase("abc", "ABD"), "<"},
    {"ComparePrefix", CompareIgnoringCase("true", "TRUEX"), "<"},
    // wsprintfA: the forms the dialog uses, and the output's 1024-byte limit.
    {"FormatQuality", Format("%s%d.%d%d", "-", 0, 1, 0), "-0.10 5"},
    {"FormatNominal", Format("%d.%03d kbps", 128, 0), "128.000 kbps 12"},
    {"FormatHertz", Format("%d Hz", 18005), "18005 Hz 8"},
    {"FormatPadding", Format("[%5d|%-5d|%05d]", 42, 42, -42), "[   42|42   |-0042] 19"},
    {"FormatUnsignedAndHex", Format("%u %x %X", -1, 255, 255), "4294967295 ff FF 16"},
    {"FormatCapsAt1023", Format("%s", kLongText.c_str()), "1023 bytes 1023", "1023 bytes 1024",
     "Wine counts the NUL it puts at the end of a cut output; Windows answers the characters "
     "stored, without the NUL"},
    // srand and rand: the runtime's linear generator, one per thread.
    {"RandFromSeedOne", Seeded(1), "41 18467 6334"},
    {"RandFromAStreamSerialSeed", Seeded(0xDEADBEEFu), "18337 16920 18732"},
    {"RandKeepsOneGeneratorPerThread", OtherThreadAfterSeeding, "41 18467 / 7584"},
    // The settings dialog, by the messages a user's actions send.
    {"DialogOpensOnTheFile", Dialog("Bitrate=192\r\n", ModeState),
     "mode=8 quality=off limit=on min=off 48kbps max=off 352kbps"},
    {"DialogModeChangeToQuality",
     Dialog("Bitrate=192\r\nUseBitrateLimit=TRUE\r\n",
            [](const OpenDialog& d) {
              // Item 0 is the quality mode: the quality control comes on and the limit box goes
              // off, although the file asks for a bitrate limit.
              d.Pick(kIdMode, 0, CBN_SELENDOK);
              return ModeState(d);
            }),
     "mode=0 quality=on limit=off min=off 48kbps max=off 352kbps"},
    {"DialogModeChangeToABitrate",
     Dialog("Bitrate=-1\r\nUseBitrateLimit=TRUE\r\n",
            [](const OpenDialog& d) {
              // Checks the box without notifying the dialog, so the row looks at how the mode
              // change treats a box that is already checked.
              d.Send(kIdBitrateLimit, BM_SETCHECK, BST_CHECKED);
              d.Pick(kIdMode, 13, CBN_SELENDOK);
              return ModeState(d) + " " + d.Text(kIdNominal);
            }),
     "mode=13 quality=off limit=on min=on 48kbps max=on 352kbps 352.000 kbps"},
    {"DialogEditNormalisation",
     Dialog("Bitrate=128\r\n",
            [](const OpenDialog& d) {
              SetDlgItemTextA(d.window(), kIdMin, "12ab");
              // CB_SETEDITSEL packs the start in the low word and the end in the high word. It is
              // set before the notification so the row can check that characters 1 to 3 are still
              // selected once "12ab" has been rewritten as "12kbps".
              d.Send(kIdMin, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
              d.Notify(kIdMin, CBN_EDITCHANGE);
              const auto selection = static_cast<DWORD>(d.Send(kIdMin, CB_GETEDITSEL));
              // Text without a digit is expected to come out as "0kbps", not as an empty field.
              SetDlgItemTextA(d.window(), kIdMax, "letters");
              d.Notify(kIdMax, CBN_EDITCHANGE);
              return d.Text(kIdMin) + " " + std::to_string(LOWORD(selection)) + "-" +
                     std::to_string(HIWORD(selection)) + " " + d.Text(kIdMax);
            }),
     "12kbps 1-3 0kbps"},
    {"DialogListSnapping",
     Dialog("Bitrate=128\r\n",
            [](const OpenDialog& d) {
              // In a bitrate mode the choice is corrected: minimum item 12 and maximum item 1 both
              // end at item 5.
              d.Pick(kIdMin, 12, CBN_SELCHANGE);
              d.Pick(kIdMax, 1, CBN_SELCHANGE);
              // Read before the switch to quality mode, where the same choice of item 12 is left
              // alone; together the row gives "5 5 12".
              std::string snapped = d.Selection(kIdMin) + " " + d.Selection(kIdMax);
              d.Pick(kIdMode, 0, CBN_SELENDOK);
              d.Pick(kIdMin, 12, CBN_SELCHANGE);
              return snapped + " " + d.Selection(kIdMin);
            }),
     "5 5 12"},
    {"DialogOkWritesEveryKey",
     Dialog("Bitrate=192\r\n",
            [](const OpenDialog& d) {
              d.Pick(kIdMode, 13, CBN_SELENDOK);
              // Closes the window before returning. The record belongs to the slot and not to the
              // window, so its Bitrate of 352 can still be read afterwards.
              d.Notify(IDOK, BN_CLICKED);
              return std::string(IsWindow(d.window()) ? "open " : "closed ") +
                     std::to_string(d.record() ? d.record()->Bitrate : 0) + "\n" +
                     d.folder().readCfg();
            }),
     "closed 352\n[aotuvEncoder]\r\nBitrate=352\r\nUseChannelCoupling=TRUE\r\nQuality=40\r\n"
     "LPF CutOff Freq=-1\r\nMinBitrate=48\r\nMaxBitrate=352\r\nUseBitrateLimit=FALSE\r\n"
     "UseHardLimit=FALSE\r\n"},
    {"DialogCancelWritesNothing",
     Dialog("Bitrate=192\r\n",
            [](const OpenDialog& d) {
              // Makes the same choice as the OK row, so there is a change to discard: the record
              // must still say 192 and the file must keep its single key.
              d.Pick(kIdMode, 13, CBN_SELENDOK);
              d.Notify(IDCANCEL, BN_CLICKED);
              return std::string(IsWindow(d.window()) ? "open " : "closed ") +
                     std::to_string(d.record() ? d.record()->Bitrate : 0) + "\n" +
                     d.folder().readCfg();
            }),
     "closed 192\n[aotuvEncoder]\r\nBitrate=192\r\n"},
};

// Adds nothing to the base; it gives the parameterised test its suite name and its parameter type.
class SystemBehaviour : public ::testing::TestWithParam<Expectation> {};

TEST_P(SystemBehaviour, MatchesWindows) {
  const Expectation& e = GetParam();
  const std::string observed = e.observe();
  // Under Wine, a row with no `wine` text falls through to the Windows expectation.
  if (UnderWine() && e.wine) {
    // The deviation is matched exactly, so a row also fails when Wine starts to behave like
    // Windows, which shows that its `wine` entry is out of date.
    EXPECT_EQ(observed, *e.wine) << "Wine's known deviation changed: " << e.wineReason;
  } else {
    EXPECT_EQ(observed, e.windows);
  }
}

// Row names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, SystemBehaviour, ::testing::ValuesIn(kExpectations),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
