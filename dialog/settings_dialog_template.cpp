/*
 * Describes the encoder's settings dialog as compile-time data: window style, size, caption, font
 * and a table of controls with their positions, ids and initial texts. The style constants are
 * combined from one shared base and feed the control table, which the exported template at the end
 * refers to. No window is created here.
 */
#include "dialog/settings_dialog_template.h"

#include "platform/win_ui.h"

namespace rorovidu {
namespace {

constexpr DWORD kControl = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCheckBox = kControl | BS_AUTOCHECKBOX | WS_TABSTOP;
// Tick marks are drawn above the bar, one for each step of the range the slider is given at run
// time.
constexpr DWORD kSlider = kControl | TBS_AUTOTICKS | TBS_TOP | WS_TABSTOP;
// CBS_DROPDOWN leaves the text field editable, so a typed value can be one that is not in the
// list; the mode box uses CBS_DROPDOWNLIST and allows only its entries.
constexpr DWORD kRangeList =
    kControl | CBS_DROPDOWN | CBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kLeftText = kControl | SS_LEFT | WS_GROUP;
constexpr DWORD kRightText = kControl | SS_RIGHT | WS_GROUP;
// Has no WS_TABSTOP, so Tab passes over the frames.
constexpr DWORD kGroupBox = kControl | BS_GROUPBOX;

// Template order is the tab order.
constexpr DialogItemTemplate kControls[] = {
    {kControl | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 180, 5, 25, 14, IDOK, "BUTTON", "OK"},
    {kControl | CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, 0, 5, 5, 155, 95,
     IDC_MODE, "COMBOBOX", nullptr},
    {kSlider, WS_EX_TRANSPARENT, 14, 33, 100, 25, IDC_QUALITY, TRACKBAR_CLASSA, "Slider1"},
    {kRightText, 0, 118, 45, 20, 8, IDC_QUALITY_TEXT, "STATIC", "0.99"},
    {kCheckBox, 0, 14, 116, 107, 10, IDC_COUPLING, "BUTTON", "チャネルカップリングを使用する"},
    {kLeftText, 0, 119, 35, 28, 8, IDC_QUALITY_LABEL, "STATIC", "品質指定"},
    {kSlider, 0, 14, 74, 100, 25, IDC_LOWPASS, TRACKBAR_CLASSA, "Slider1"},
    {kRightText, 0, 135, 86, 45, 8, IDC_LOWPASS_TEXT, "STATIC", "192000Hz"},
    {kCheckBox, 0, 118, 76, 90, 10, IDC_USE_LOWPASS, "BUTTON", "LPFのカット周波数を設定"},
    {kLeftText, 0, 154, 35, 47, 8, IDC_STATIC, "STATIC", "公称ビットレート"},
    {kRightText, 0, 153, 45, 45, 8, IDC_NOMINAL_TEXT, "STATIC", "128.00kbps"},
    {kRangeList, 0, 61, 97, 48, 75, IDC_MIN_BITRATE, "COMBOBOX", nullptr},
    {kLeftText, 0, 14, 97, 47, 8, IDC_STATIC, "STATIC", "最低ビットレート"},
    {kLeftText, 0, 111, 97, 47, 8, IDC_STATIC, "STATIC", "最高ビットレート"},
    {kRangeList, 0, 160, 97, 48, 75, IDC_MAX_BITRATE, "COMBOBOX", nullptr},
    {kCheckBox, 0, 14, 127, 99, 10, IDC_HARD_LIMIT, "BUTTON", "Hard Limited Bitrate Control"},
    {kCheckBox, 0, 127, 116, 81, 10, IDC_BITRATE_LIMIT, "BUTTON", "ビットレートを制限する"},
    {kGroupBox, 0, 7, 24, 201, 36, IDC_STATIC, "BUTTON", "品質ベース（推奨）"},
    {kGroupBox, 0, 7, 67, 201, 74, IDC_STATIC, "BUTTON", "拡張機能（非推奨）"},
};

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// DS_SETFONT (0x40) must stay set, as it tells Windows that font data follows in the template.
static_assert(kDialogStyle == 0x80C800C0);

constexpr std::uint16_t kLanguageJapanese = 0x0411;
constexpr std::uint8_t kDefaultCharset = 1;

}  // namespace

// Sizes are dialog units, which scale with the font, so another face or point size resizes the
// whole layout. The frames end at 7 + 201 = 208 of 215 across and 67 + 74 = 141 of 149 down.
constexpr DialogTemplate SettingsDialogTemplate{
    kDialogStyle,
    WS_EX_TOOLWINDOW,
    0,
    0,
    215,
    149,
    kLanguageJapanese,
    "Vorbis aoTuV Beta4.51 出力設定 [051119]",
    "ＭＳ Ｐゴシック",
    9,
    0,
    0,
    kDefaultCharset,
    kControls,
};

}  // namespace rorovidu
