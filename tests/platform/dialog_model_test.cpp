// The control model behind the Windows user-interface calls: what the controls hold, and which
// messages reach a dialog procedure, in which order, for the programmatic calls and the user's
// actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_ui.h"

namespace {

constexpr int kApply = 3;
constexpr int kAutoBox = 10;
constexpr int kPlainBox = 11;
constexpr int kGroup = 12;
constexpr int kLabel = 20;
constexpr int kList = 30;
constexpr int kField = 31;
constexpr int kSlider = 40;
constexpr int kUpright = 41;
constexpr int kHidden = 50;

constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;

constexpr DialogItemTemplate kItems[] = {
    {kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 150, 5, 40, 14, IDOK, "BUTTON", "OK"},
    {kShown | BS_PUSHBUTTON | WS_TABSTOP, 0, 150, 22, 40, 14, kApply, "BUTTON", "&Apply"},
    {kShown | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 5, 5, 80, 10, kAutoBox, "BUTTON", "auto"},
    {kShown | BS_CHECKBOX | WS_TABSTOP, 0, 5, 18, 80, 10, kPlainBox, "BUTTON", "plain"},
    {kShown | BS_GROUPBOX, 0, 2, 2, 100, 40, kGroup, "BUTTON", "group"},
    {kShown | SS_LEFT, 0, 5, 45, 60, 8, kLabel, "STATIC", "ラベル"},
    {kShown | CBS_DROPDOWNLIST | WS_TABSTOP, 0, 5, 55, 60, 60, kList, "COMBOBOX", nullptr},
    {kShown | CBS_DROPDOWN | WS_TABSTOP, 0, 70, 55, 60, 60, kField, "combobox", nullptr},
    {kShown | TBS_AUTOTICKS | WS_TABSTOP, 0, 5, 75, 100, 20, kSlider, TRACKBAR_CLASSA, "s"},
    {kShown | TBS_VERT, 0, 120, 40, 20, 50, kUpright, TRACKBAR_CLASSA, nullptr},
    {WS_CHILD | BS_PUSHBUTTON, 0, 150, 40, 40, 14, kHidden, "BUTTON", "hidden"},
};

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

constexpr DialogTemplate Dialog(DWORD style, const char* caption,
                                std::span<const DialogItemTemplate> items) {
  return DialogTemplate{.style = style,
                        .exStyle = 0,
                        .x = 0,
                        .y = 0,
                        .cx = 200,
                        .cy = 100,
                        .language = 0x0409,
                        .caption = caption,
                        .fontFace = nullptr,
                        .pointSize = 0,
                        .weight = 0,
                        .italic = 0,
                        .charset = 0,
                        .items = items};
}

constexpr DialogTemplate kHiddenDialog = Dialog(kPopup, "model", kItems);
constexpr DialogTemplate kVisibleDialog = Dialog(kPopup | WS_VISIBLE, "shown", kItems);
constexpr DialogItemTemplate kOddItems[] = {{kShown, 0, 0, 0, 10, 10, 1, "SysListView32", nullptr}};
constexpr DialogTemplate kUnknownClassDialog = Dialog(kPopup, "odd", kOddItems);

const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(0x5000);
constexpr WORD kHiddenId = 1, kVisibleId = 2, kUnknownClassId = 3;

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Received> received;
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> reaction;

INT_PTR CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  received.push_back({window, message, wParam, lParam});
  return reaction ? reaction(window, message, wParam, lParam) : 0;
}

class DialogModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterDialogTemplate(kInstance, MAKEINTRESOURCEA(kHiddenId), &kHiddenDialog);
    RegisterDialogTemplate(kInstance, MAKEINTRESOURCEA(kVisibleId), &kVisibleDialog);
    RegisterDialogTemplate(kInstance, MAKEINTRESOURCEA(kUnknownClassId), &kUnknownClassDialog);
  }

  void SetUp() override {
    received.clear();
    reaction = nullptr;
  }
  void TearDown() override {
    reaction = nullptr;
    for (HWND window : opened_) {
      if (IsWindow(window))
        DestroyWindow(window);
    }
    DispatchPostedMessages();
  }

  HWND Open(WORD id = kHiddenId, LPARAM parameter = 0, HWND owner = nullptr) {
    HWND window =
        CreateDialogParamA(kInstance, MAKEINTRESOURCEA(id), owner, RecordingProc, parameter);
    opened_.push_back(window);
    return window;
  }
  // Opened and shown, with what creation sent forgotten.
  HWND OpenShown() {
    HWND window = Open();
    ShowWindow(window, SW_SHOW);
    received.clear();
    return window;
  }

  // The notification codes that reached the procedure from control `id`, in order.
  static std::vector<WORD> CommandsFrom(int id) {
    std::vector<WORD> codes;
    for (const Received& r : received) {
      if (r.message == WM_COMMAND && LOWORD(r.wParam) == id)
        codes.push_back(HIWORD(r.wParam));
    }
    return codes;
  }
  static std::vector<WPARAM> ScrollsFrom(HWND control, UINT message = WM_HSCROLL) {
    std::vector<WPARAM> scrolls;
    for (const Received& r : received) {
      if (r.message == message && reinterpret_cast<HWND>(r.lParam) == control) {
        scrolls.push_back(r.wParam);
      }
    }
    return scrolls;
  }
  static std::vector<UINT> Messages() {
    std::vector<UINT> messages;
    for (const Received& r : received)
      messages.push_back(r.message);
    return messages;
  }

  static std::string Text(HWND window) {
    char text[256];
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  static std::pair<DWORD, DWORD> EditSelection(HWND comboBox) {
    DWORD start = 99, end = 99;
    SendMessageA(comboBox, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  static void Fill(HWND comboBox, std::initializer_list<const char*> items) {
    for (const char* item : items) {
      SendMessageA(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
  }

  std::vector<HWND> opened_;
};

TEST_F(DialogModelTest, CreationBuildsTheControlsAndHandsTheParameterToInitDialog) {
  HWND dialog = Open(kHiddenId, 0x1234);
  ASSERT_NE(dialog, nullptr);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front().message, WM_INITDIALOG);
  EXPECT_EQ(received.front().lParam, 0x1234);
  EXPECT_EQ(reinterpret_cast<HWND>(received.front().wParam), GetDlgItem(dialog, IDOK))
      << "wParam names the first tab stop";

  EXPECT_EQ(Text(dialog), "model");
  EXPECT_EQ(Text(GetDlgItem(dialog, kLabel)), "ラベル");
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, kSlider)), kSlider);
  EXPECT_EQ(GetParent(GetDlgItem(dialog, kSlider)), dialog);
  EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
  EXPECT_FALSE(IsWindowVisible(dialog)) << "a template without WS_VISIBLE stays hidden";
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kLabel))) << "its parent is hidden";
  ShowWindow(dialog, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kLabel)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kHidden)));

  HWND shown = Open(kVisibleId);
  EXPECT_TRUE(IsWindowVisible(shown)) << "WS_VISIBLE shows the dialog after WM_INITDIALOG";
}

TEST_F(DialogModelTest, CreationFailsWithoutATemplateAParentOrAControlClass) {
  EXPECT_EQ(CreateDialogParamA(kInstance, MAKEINTRESOURCEA(77), nullptr, RecordingProc, 0),
            nullptr);
  EXPECT_EQ(CreateDialogParamA(reinterpret_cast<HINSTANCE>(0x6000), MAKEINTRESOURCEA(kHiddenId),
                               nullptr, RecordingProc, 0),
            nullptr);
  EXPECT_EQ(CreateDialogParamA(kInstance, "named", nullptr, RecordingProc, 0), nullptr);
  EXPECT_EQ(Open(kHiddenId, 0, reinterpret_cast<HWND>(0x12345678)), nullptr);
  EXPECT_EQ(Open(kUnknownClassId), nullptr);
  for (const Received& r : received)
    EXPECT_NE(r.message, WM_INITDIALOG);
}

TEST_F(DialogModelTest, AnsweringInitDialogWithTrueGivesTheFocusToTheFirstTabStop) {
  reaction = [](HWND window, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG)
      return 0;
    SetFocus(GetDlgItem(window, kList));
    return TRUE;
  };
  HWND dialog = Open();
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
  EXPECT_EQ(CommandsFrom(kList), (std::vector<WORD>{CBN_SETFOCUS, CBN_KILLFOCUS}));

  reaction = [](HWND window, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG)
      SetFocus(GetDlgItem(window, kList));
    return FALSE;
  };
  HWND kept = Open();
  EXPECT_EQ(GetFocus(), GetDlgItem(kept, kList)) << "FALSE keeps the focus the procedure chose";
}

TEST_F(DialogModelTest, FocusNeverRestsOnADisabledControl) {
  HWND dialog = OpenShown();
  HWND list = GetDlgItem(dialog, kList);
  SetFocus(list);
  EnableWindow(list, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(list), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(EnableWindow(list, TRUE)) << "answers that it was disabled";
  EXPECT_FALSE(EnableWindow(list, TRUE));
}

TEST_F(DialogModelTest, PropertiesAreKeptPerWindowByNameIgnoringCase) {
  HWND dialog = Open();
  HWND other = Open();
  int first = 0, second = 0;
  EXPECT_TRUE(SetPropA(dialog, "VORBISENCPARAM", &first));
  EXPECT_EQ(GetPropA(dialog, "vorbisEncParam"), &first);
  EXPECT_EQ(GetPropA(other, "VORBISENCPARAM"), nullptr);
  EXPECT_TRUE(SetPropA(dialog, "VorbisEncParam", &second));
  EXPECT_EQ(GetPropA(dialog, "VORBISENCPARAM"), &second) << "the same name is replaced";
  EXPECT_EQ(RemovePropA(dialog, "VORBISENCPARAM"), &second);
  EXPECT_EQ(GetPropA(dialog, "VORBISENCPARAM"), nullptr);
  EXPECT_EQ(RemovePropA(dialog, "VORBISENCPARAM"), nullptr);
}

TEST_F(DialogModelTest, DestroyingSendsDestroyThenNcDestroyAndInvalidatesEveryHandle) {
  HWND owner = Open();
  HWND owned = Open(kHiddenId, 0, owner);
  ASSERT_NE(owned, nullptr);
  HWND control = GetDlgItem(owner, kSlider);
  received.clear();
  reaction = [](HWND window, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_DESTROY) {
      EXPECT_TRUE(IsWindow(GetDlgItem(window, kSlider)));
    }
    return 0;
  };
  EXPECT_TRUE(DestroyWindow(owner));
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].window, owned) << "owned windows go first";
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(control));
  EXPECT_FALSE(DestroyWindow(owner));
  EXPECT_EQ(SendMessageA(control, TBM_GETPOS, 0, 0), 0);
}

TEST_F(DialogModelTest, TextsCopyAsWmGetTextDoesWithoutSplittingACharacter) {
  HWND dialog = Open();
  HWND label = GetDlgItem(dialog, kLabel);
  char buffer[8];
  EXPECT_EQ(GetWindowTextA(label, buffer, 4), 3);
  EXPECT_STREQ(buffer, "ラ");
  EXPECT_EQ(GetWindowTextA(label, buffer, 3), 0) << "two bytes hold no whole character";
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(GetWindowTextLengthA(label), 9);
  EXPECT_TRUE(SetDlgItemTextA(dialog, kLabel, nullptr));
  EXPECT_EQ(Text(label), "");
  EXPECT_EQ(GetDlgItemTextA(dialog, 999, buffer, sizeof buffer), 0u);
}

TEST_F(DialogModelTest, GetDlgItemIntReadsTheLeadingNumber) {
  HWND dialog = Open();
  const struct {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  } kCases[] = {
      {"48kbps", TRUE, 48, TRUE},
      {"  42 and more", TRUE, 42, TRUE},
      {"-7", TRUE, static_cast<UINT>(-7), TRUE},
      {"-7", FALSE, 0, FALSE},
      {"+5", TRUE, 5, TRUE},
      {"kbps", TRUE, 0, FALSE},
      {"", TRUE, 0, FALSE},
      {"-", TRUE, 0, FALSE},
      {"2147483647", TRUE, 2147483647u, TRUE},
      {"2147483648", TRUE, 0, FALSE},
      {"-2147483648", TRUE, 0x80000000u, TRUE},
      {"4294967295", FALSE, 4294967295u, TRUE},
      {"99999999999999999999", FALSE, 0, FALSE},
  };
  for (const auto& c : kCases) {
    SetDlgItemTextA(dialog, kLabel, c.text);
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(dialog, kLabel, &translated, c.isSigned), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  EXPECT_EQ(GetDlgItemInt(dialog, 999, nullptr, TRUE), 0u);
}

TEST_F(DialogModelTest, AComboBoxListKeepsItsItemsAndSelection) {
  HWND dialog = Open();
  HWND list = GetDlgItem(dialog, kList);
  Fill(list, {"zero", "one", "two"});
  EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(list, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(Text(list), "two") << "a drop-down list's text is its selected item";
  EXPECT_EQ(SendMessageA(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 3) << "the selection moves with its item";
  EXPECT_EQ(SendMessageA(list, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), CB_ERR) << "a bad index clears it";
  char item[16];
  EXPECT_EQ(SendMessageA(list, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item)), 4);
  EXPECT_STREQ(item, "zero");
  EXPECT_EQ(SendMessageA(list, CB_GETLBTEXTLEN, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(list, CB_GETEDITSEL, 0, 0), CB_ERR) << "no edit field";
  EXPECT_EQ(SendMessageA(list, CB_SETEDITSEL, 0, 0), CB_ERR);
  EXPECT_TRUE(CommandsFrom(kList).empty()) << "programmatic changes notify nobody";
}

TEST_F(DialogModelTest, AComboBoxEditFieldFollowsTheSelectionAndTakesAnyText) {
  HWND dialog = Open();
  HWND field = GetDlgItem(dialog, kField);
  Fill(field, {"48kbps", "64kbps"});
  SendMessageA(field, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(Text(field), "64kbps");
  EXPECT_EQ(EditSelection(field), std::make_pair(DWORD{0}, DWORD{0}));

  SetWindowTextA(field, "anything");
  EXPECT_EQ(Text(field), "anything");
  EXPECT_EQ(SendMessageA(field, CB_GETCURSEL, 0, 0), CB_ERR)
      << "new text leaves the list without a selection";
  EXPECT_EQ(SendMessageA(field, CB_SETEDITSEL, 0, MAKELPARAM(2, 5)), TRUE);
  EXPECT_EQ(EditSelection(field), std::make_pair(DWORD{2}, DWORD{5}));
  EXPECT_EQ(SendMessageA(field, CB_GETEDITSEL, 0, 0), MAKELRESULT(2, 5));
  SendMessageA(field, CB_SETEDITSEL, 0, MAKELPARAM(6, -1));
  EXPECT_EQ(EditSelection(field), std::make_pair(DWORD{6}, DWORD{8})) << "-1 reaches the end";
  SendMessageA(field, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
  EXPECT_EQ(EditSelection(field), std::make_pair(DWORD{8}, DWORD{8})) << "-1 drops the selection";
  SendMessageA(field, CB_SETEDITSEL, 0, MAKELPARAM(40, 3));
  EXPECT_EQ(EditSelection(field), std::make_pair(DWORD{3}, DWORD{8})) << "cut and put in order";
  SendMessageA(field, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Text(field), "");
  EXPECT_TRUE(CommandsFrom(kField).empty());
}

TEST_F(DialogModelTest, PickingAnItemNotifiesInWindowsOrderAndShowsItAfterTheChange) {
  HWND dialog = OpenShown();
  HWND field = GetDlgItem(dialog, kField);
  Fill(field, {"48kbps", "64kbps", "80kbps"});
  std::string textDuringChange;
  reaction = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
      textDuringChange = Text(reinterpret_cast<HWND>(lParam));
      SendMessageA(reinterpret_cast<HWND>(lParam), CB_SETCURSEL, 0, 0);
    }
    return 0;
  };
  ASSERT_TRUE(UserPickListItem(field, 2));
  EXPECT_EQ(CommandsFrom(kField), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK,
                                                     CBN_CLOSEUP, CBN_SELCHANGE}));
  for (const Received& r : received) {
    if (r.message == WM_COMMAND) {
      EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), field);
    }
  }
  EXPECT_EQ(SendMessageA(field, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(field), "48kbps") << "the field shows the selection the handler left";
  EXPECT_EQ(EditSelection(field), std::make_pair(DWORD{0}, DWORD{6}));
  EXPECT_FALSE(UserPickListItem(field, 3)) << "no such item";
}

TEST_F(DialogModelTest, TypingNotifiesEachEditAndReplacesTheSelection) {
  HWND dialog = OpenShown();
  HWND field = GetDlgItem(dialog, kField);
  SetWindowTextA(field, "48kbps");
  std::vector<std::string> seen;
  reaction = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_EDITCHANGE) {
      seen.push_back(Text(reinterpret_cast<HWND>(lParam)));
    }
    return 0;
  };
  ASSERT_TRUE(UserType(field, "9ビ"));
  EXPECT_EQ(CommandsFrom(kField), (std::vector<WORD>{CBN_SETFOCUS, CBN_EDITUPDATE, CBN_EDITCHANGE,
                                                     CBN_EDITUPDATE, CBN_EDITCHANGE}));
  EXPECT_EQ(seen, (std::vector<std::string>{"9", "9ビ"})) << "focus selected all the text first";
  EXPECT_EQ(EditSelection(field), std::make_pair(DWORD{4}, DWORD{4}));

  ASSERT_TRUE(UserEditText(field, "123", 1, 1));
  ASSERT_TRUE(UserType(field, "x"));
  EXPECT_EQ(Text(field), "1x23") << "typed at the caret, the focus already there";
  EXPECT_FALSE(UserType(GetDlgItem(dialog, kList), "x")) << "a list has no field";
}

TEST_F(DialogModelTest, ATrackbarClampsItsPositionToItsRange) {
  HWND dialog = Open();
  HWND slider = GetDlgItem(dialog, kSlider);
  EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageA(slider, TBM_GETPAGESIZE, 0, 0), 20);
  EXPECT_EQ(SendMessageA(slider, TBM_GETLINESIZE, 0, 0), 1);
  SendMessageA(slider, TBM_SETPOS, TRUE, 500);
  EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 100);
  SendMessageA(slider, TBM_SETPOS, TRUE, -3);
  EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 0);
  SendMessageA(slider, TBM_SETRANGE, FALSE, MAKELPARAM(10, 4800));
  EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 10) << "a new range pulls the thumb in";
  EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 10);
  EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 4800);
  EXPECT_EQ(SendMessageA(slider, TBM_SETPAGESIZE, 0, 50), 20) << "answers the old size";
  EXPECT_EQ(SendMessageA(slider, TBM_SETLINESIZE, 0, 5), 1);
  EXPECT_TRUE(ScrollsFrom(slider).empty());
}

TEST_F(DialogModelTest, TrackbarGesturesNotifyOnlyWhatMovesTheThumb) {
  HWND dialog = OpenShown();
  HWND slider = GetDlgItem(dialog, kSlider);
  SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 110));
  SendMessageA(slider, TBM_SETPAGESIZE, 0, 10);
  const struct {
    WORD code;
    int requested;
    int position;
    bool notified;
  } kSteps[] = {
      {TB_LINEUP, 0, 0, false},
      {TB_LINEDOWN, 0, 1, true},
      {TB_PAGEDOWN, 0, 11, true},
      {TB_PAGEUP, 0, 1, true},
      {TB_PAGEUP, 0, 0, true},
      {TB_BOTTOM, 0, 110, true},
      {TB_PAGEDOWN, 0, 110, false},
      {TB_THUMBTRACK, 37, 37, true},
      {TB_THUMBTRACK, 37, 37, false},
      {TB_THUMBTRACK, 500, 110, true},
      {TB_THUMBPOSITION, 110, 110, true},
      {TB_TOP, 0, 0, true},
      {TB_ENDTRACK, 55, 0, true},
  };
  for (const auto& step : kSteps) {
    received.clear();
    ASSERT_TRUE(UserScrollTrackbar(slider, step.code, step.requested));
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), step.position) << "code " << step.code;
    const bool thumb = step.code == TB_THUMBTRACK || step.code == TB_THUMBPOSITION;
    const std::vector<WPARAM> expected =
        step.notified ? std::vector<WPARAM>{MAKEWPARAM(step.code, thumb ? step.position : 0)}
                      : std::vector<WPARAM>{};
    EXPECT_EQ(ScrollsFrom(slider), expected) << "code " << step.code;
  }
  HWND upright = GetDlgItem(dialog, kUpright);
  received.clear();
  UserScrollTrackbar(upright, TB_LINEDOWN, 0);
  EXPECT_EQ(ScrollsFrom(upright, WM_VSCROLL), (std::vector<WPARAM>{MAKEWPARAM(TB_LINEDOWN, 0)}));
}

TEST_F(DialogModelTest, ClicksToggleOnlyAutomaticBoxesAndReachOnlyUsableButtons) {
  HWND dialog = OpenShown();
  HWND autoBox = GetDlgItem(dialog, kAutoBox);
  WPARAM checkDuringClick = 99;
  reaction = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      checkDuringClick =
          static_cast<WPARAM>(SendMessageA(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0));
    }
    return 0;
  };
  ASSERT_TRUE(UserClick(autoBox));
  EXPECT_EQ(checkDuringClick, BST_CHECKED) << "the box toggles before its parent hears of it";
  ASSERT_TRUE(UserClick(autoBox));
  EXPECT_EQ(SendMessageA(autoBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(CommandsFrom(kAutoBox), (std::vector<WORD>{BN_CLICKED, BN_CLICKED}));
  EXPECT_EQ(GetFocus(), autoBox);

  HWND plainBox = GetDlgItem(dialog, kPlainBox);
  ASSERT_TRUE(UserClick(plainBox));
  EXPECT_EQ(SendMessageA(plainBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageA(plainBox, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessageA(plainBox, BM_GETCHECK, 0, 0), BST_CHECKED) << "two states only";

  received.clear();
  EXPECT_FALSE(UserClick(GetDlgItem(dialog, kGroup)));
  EXPECT_FALSE(UserClick(GetDlgItem(dialog, kHidden)));
  EnableWindow(GetDlgItem(dialog, kApply), FALSE);
  EXPECT_FALSE(UserClick(GetDlgItem(dialog, kApply)));
  EnableWindow(dialog, FALSE);
  EXPECT_FALSE(UserClick(autoBox)) << "a disabled dialog takes no input";
  ShowWindow(dialog, SW_HIDE);
  EnableWindow(dialog, TRUE);
  EXPECT_FALSE(UserScrollTrackbar(GetDlgItem(dialog, kSlider), TB_LINEDOWN, 0)) << "hidden";
  for (const Received& r : received) {
    EXPECT_NE(r.message, WM_COMMAND);
    EXPECT_NE(r.message, WM_HSCROLL);
  }
}

TEST_F(DialogModelTest, EnterPressesTheDefaultOrTheFocusedPushButton) {
  HWND dialog = OpenShown();
  ASSERT_TRUE(UserPressKey(dialog, VK_RETURN));
  ASSERT_EQ(CommandsFrom(IDOK), (std::vector<WORD>{BN_CLICKED}));
  EXPECT_EQ(reinterpret_cast<HWND>(received.back().lParam), GetDlgItem(dialog, IDOK));

  received.clear();
  SetFocus(GetDlgItem(dialog, kApply));
  UserPressKey(dialog, VK_RETURN);
  EXPECT_EQ(CommandsFrom(kApply), (std::vector<WORD>{BN_CLICKED}));
  EXPECT_TRUE(CommandsFrom(IDOK).empty());

  received.clear();
  SetFocus(GetDlgItem(dialog, kField));
  SendMessageA(dialog, DM_SETDEFID, kApply, 0);
  UserPressKey(dialog, VK_RETURN);
  EXPECT_EQ(CommandsFrom(kApply), (std::vector<WORD>{BN_CLICKED})) << "DM_SETDEFID's choice";

  received.clear();
  SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
  EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  UserPressKey(dialog, VK_RETURN);
  EXPECT_TRUE(CommandsFrom(IDOK).empty()) << "a disabled default button is not pressed";
}

TEST_F(DialogModelTest, EscapeAndTheCloseBoxAskForCancelAsTheDialogManagerDoes) {
  HWND dialog = OpenShown();
  ASSERT_TRUE(UserPressKey(dialog, VK_ESCAPE));
  ASSERT_EQ(CommandsFrom(IDCANCEL), (std::vector<WORD>{BN_CLICKED}));
  EXPECT_EQ(received.back().lParam, 0) << "there is no cancel button to name";

  received.clear();
  ASSERT_TRUE(UserCloseBox(dialog));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE}));
  EXPECT_TRUE(CommandsFrom(IDCANCEL).empty()) << "WM_CLOSE posts its cancel";
  EXPECT_EQ(DispatchPostedMessages(), 1);
  EXPECT_EQ(CommandsFrom(IDCANCEL), (std::vector<WORD>{BN_CLICKED}));

  // A procedure that takes WM_CLOSE itself gets no cancel, and a posted message dies with its
  // window.
  reaction = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_CLOSE; };
  received.clear();
  UserCloseBox(dialog);
  EXPECT_EQ(DispatchPostedMessages(), 0);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  DestroyWindow(dialog);
  EXPECT_EQ(DispatchPostedMessages(), 0);
}

}  // namespace
