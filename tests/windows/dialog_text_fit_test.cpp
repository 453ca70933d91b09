// The settings dialog as the system draws it: every control's text in the dialog's font, measured
// by the system, against the room the template gives it. Under Wine this holds the font that
// stands in for the template's "ＭＳ Ｐゴシック" to that font's metrics; the template itself stays
// as it was made for Windows.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <string>
#include <vector>

#include "plugin/loaded_module.h"
#include "support/temp_settings_folder.h"
#include "vss/fourcc.h"
#include "vss/plugin_info.h"
#include "vss/vorbis_enc_param.h"

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

// A text's width on one line in the control's own font, as the system draws it.
class Measure {
 public:
  explicit Measure(HWND control) : control_(control), dc_(GetDC(control)) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    previous_ = SelectObject(dc_, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  }
  ~Measure() {
    SelectObject(dc_, previous_);
    ReleaseDC(control_, dc_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  int Width(const std::wstring& text) const {
    RECT box{0, 0, 0, 0};
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return box.right - box.left;
  }
  // The gap a check box leaves between its box and its text: half a digit's width.
  int HalfDigit() const {
    SIZE digit{};
    GetTextExtentPoint32W(dc_, L"0", 1, &digit);
    return digit.cx / 2;
  }

 private:
  HWND control_;
  HDC dc_;
  HGDIOBJ previous_;
};

int ClientWidth(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client.right - client.left;
}

// The room a control leaves its text, in the layout the system's controls draw it in (as Wine's
// button control lays it out, read in its source): a check box puts a box of 13 pixels, half a
// digit and a margin of one pixel before its text; a group box keeps 7 pixels and the margin
// clear at each side of its caption; a push button keeps 2 pixels inside its edge, and one more
// when it is the default button. A static text has its whole width.
struct Room {
  int width;
  std::vector<std::wstring> texts;
};

Room RoomOf(HWND control, const Measure& measure) {
  const std::wstring type = ClassOf(control);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  const int client = ClientWidth(control);
  if (_wcsicmp(type.c_str(), L"Button") == 0) {
    const LONG kind = style & BS_TYPEMASK;
    if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX || kind == BS_AUTORADIOBUTTON)
      return {client - 13 - measure.HalfDigit() - 1, {TextOf(control)}};
    if (kind == BS_GROUPBOX)
      return {client - 2 * (7 + 1), {TextOf(control)}};
    return {client - 2 * (kind == BS_DEFPUSHBUTTON ? 3 : 2), {TextOf(control)}};
  }
  if (_wcsicmp(type.c_str(), L"ComboBox") == 0) {
    // Every entry of the list shows in the box's field once chosen.
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(control, &info);
    Room room{info.rcItem.right - info.rcItem.left, {}};
    const auto count = SendMessageW(control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring entry(static_cast<std::size_t>(SendMessageW(control, CB_GETLBTEXTLEN, i, 0)) + 1,
                         L'\0');
      entry.resize(static_cast<std::size_t>(
          SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
      room.texts.push_back(entry);
    }
    return room;
  }
  if (_wcsicmp(type.c_str(), L"Static") == 0)
    return {client, {TextOf(control)}};
  // Trackbars show no text.
  return {client, {}};
}

// The controls whose text does not fit, with what each needs and has.
std::vector<std::string> ClippedTexts(HWND dialog) {
  std::vector<std::string> clipped;
  for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr;
       control = GetWindow(control, GW_HWNDNEXT)) {
    if (!IsWindowVisible(control))
      continue;
    const Measure measure(control);
    const Room room = RoomOf(control, measure);
    for (const std::wstring& text : room.texts) {
      const int needed = measure.Width(text);
      if (needed > room.width) {
        clipped.push_back(Utf8(text) + ": needs " + std::to_string(needed) + " px, has " +
                          std::to_string(room.width));
      }
    }
  }
  return clipped;
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

TEST(DialogTextFit, EveryControlShowsItsWholeText) {
  support::TempSettingsFolder folder;
  // Managed bitrate with its limits on shows every control enabled with its longest texts.
  folder.writeCfg(
      "[aotuvEncoder]\r\nBitrate=352\r\nMinBitrate=320\r\nMaxBitrate=352\r\n"
      "UseBitrateLimit=TRUE\r\nUseHardLimit=TRUE\r\nLPF CutOff Freq=19000\r\n");
  support::LoadedModule module;
  VSSPluginInfo info{};
  VSSClassTable table{};
  ASSERT_NE(module.getPluginInfo(), nullptr);
  ASSERT_EQ(module.getPluginInfo()(&info), 0u);
  ASSERT_EQ(info.getClassTable(&table), 0u);
  VorbisEncParam* slot = nullptr;
  const auto dialog = static_cast<HWND>(table.createDialog(kFourCC_ABFW, 0, nullptr, &slot));
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  Pump();

  int controls = 0;
  for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    ++controls;
  EXPECT_EQ(controls, 19) << "the walk misses the dialog's controls";
  EXPECT_EQ(ClippedTexts(dialog), std::vector<std::string>{});

  DestroyWindow(dialog);
  Pump();
  table.freeParam(slot);
}

}  // namespace
