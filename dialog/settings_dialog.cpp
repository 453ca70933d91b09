/*
 * Runs the encoder settings window from its opening to OK or Cancel. Opening reads the
 * configuration file into a record, puts that record in the host's slot and fills the controls
 * from it. From then on the controls alone hold the user's edits, and their notifications refresh
 * the readouts and enable or disable dependent controls. OK copies the controls into the slot's
 * record and writes the file, while Cancel leaves both as they were. The slot's address is kept as
 * a window property between messages.
 */
#include "dialog/settings_dialog.h"

#include <algorithm>
#include <climits>

#include "bitrate_labels.h"
#include "dialog/settings_dialog_template.h"
#include "encoder_setup/encoder_config.h"
#include "settings/encoder_cfg.h"
#include "settings_facts/bitrate_table.h"
#include "settings_facts/format_quality.h"
#include "vss/core.h"

namespace rorovidu {
namespace {

// The dialog's resource travels with the procedure that runs it.
const DialogTemplateRegistration kTemplateRegistration(kSettingsDialogResource,
                                                       SettingsDialogTemplate);

constexpr char kSlotProperty[] = "VORBISENCPARAM";
constexpr int kQualityMode = 0;
// The slider runs from 0 to 110 for qualities -10 to 100, so position 50 stands for quality 40.
constexpr int kQualitySliderOffset = 10;
// One slider step is 10 Hz, so the top position of 4800 stands for 48000 Hz.
constexpr int kHertzPerLowpassStep = 10;

// What the controls show when there is no slot or no record could be read.
struct DialogSettings {
  int bitrateIndex = kBitrateFallbackIndex;
  bool coupling = true;
  int quality = 40;
  int lpfCutoff = -1;
  bool bitrateLimit = false;
  bool hardLimit = false;
  int minBitrate = 48;
  int maxBitrate = 352;
};

LRESULT Send(HWND window, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(window, id, message, wParam, lParam);
}

bool IsChecked(HWND window, int id) {
  return Send(window, id, BM_GETCHECK) == BST_CHECKED;
}

void SetChecked(HWND window, int id, bool checked) {
  Send(window, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

void Enable(HWND window, int id, bool enable) {
  EnableWindow(GetDlgItem(window, id), enable ? TRUE : FALSE);
}

int ModeSelection(HWND window) {
  return static_cast<int>(Send(window, IDC_MODE, CB_GETCURSEL));
}

// With nothing selected the list reports -1, which the range test turns into the fallback entry.
int SelectedBitrate(HWND window) {
  const int index = ModeSelection(window);
  return index >= 0 && index < static_cast<int>(BitrateTable.size())
             ? BitrateTable[static_cast<std::size_t>(index)]
             : BitrateTable[kBitrateFallbackIndex];
}

int SliderPosition(HWND window, int id) {
  return static_cast<int>(Send(window, id, TBM_GETPOS));
}

int SliderQuality(HWND window) {
  return SliderPosition(window, IDC_QUALITY) - kQualitySliderOffset;
}

// The conversion stops at the first character that is not a digit, so "128kbps" gives 128. Text
// with no leading number gives 0, and a minus sign is accepted.
int FieldNumber(HWND window, int id) {
  return static_cast<int>(GetDlgItemInt(window, id, nullptr, TRUE));
}

void SetHertzText(HWND window, int hertz) {
  char text[kReadoutSize];
  wsprintfA(text, "%d Hz", hertz);
  SetDlgItemTextA(window, IDC_LOWPASS_TEXT, text);
}

void SetKbpsField(HWND window, int id, int kbps) {
  char text[kReadoutSize];
  wsprintfA(text, "%dkbps", kbps);
  SetDlgItemTextA(window, id, text);
}

void SetQualityText(HWND window, int quality) {
  char text[kReadoutSize];
  FormatQuality(text, quality);
  SetDlgItemTextA(window, IDC_QUALITY_TEXT, text);
}

// Overrides a cut-off the user chose, whatever the cut-off box says.
void ShowDefaultLowpass(HWND window) {
  // The slider drops the last digit while the text keeps it: an estimate of 19987 Hz sets position
  // 1998. Setting a position from code sends no WM_HSCROLL, so the text has to be set here as
  // well.
  const int hertz = EstimateDefaultLowpass(SliderQuality(window), SelectedBitrate(window));
  Send(window, IDC_LOWPASS, TBM_SETPOS, TRUE, hertz / kHertzPerLowpassStep);
  SetHertzText(window, hertz);
}

void ShowNominalBitrate(HWND window) {
  const int bitrate = SelectedBitrate(window);
  // A table entry below zero means that quality decides, and only then is the encoder asked for an
  // estimate. A fixed 128 becomes 128000 and shows as "128.000 kbps"; the padding keeps 96050 from
  // showing as "96.50".
  const int bitsPerSecond =
      bitrate >= 0 ? bitrate * 1000
                   : EstimateNominalBitrate(SliderQuality(window), IsChecked(window, IDC_COUPLING));
  char text[kReadoutSize];
  wsprintfA(text, "%d.%03d kbps", bitsPerSecond / 1000, bitsPerSecond % 1000);
  SetDlgItemTextA(window, IDC_NOMINAL_TEXT, text);
}

void EnableRangeFields(HWND window) {
  const bool limited = IsChecked(window, IDC_BITRATE_LIMIT) || IsChecked(window, IDC_HARD_LIMIT);
  Enable(window, IDC_MIN_BITRATE, limited);
  Enable(window, IDC_MAX_BITRATE, limited);
}

void EnableQualityControls(HWND window, bool enable) {
  Enable(window, IDC_QUALITY, enable);
  Enable(window, IDC_QUALITY_TEXT, enable);
  Enable(window, IDC_QUALITY_LABEL, enable);
}

void SetUpSlider(HWND window, int id, BOOL redraw, WORD maximum, int pageSize, int ticFrequency) {
  Send(window, id, TBM_SETRANGE, redraw, MAKELPARAM(0, maximum));
  Send(window, id, TBM_SETLINESIZE, 0, 1);
  Send(window, id, TBM_SETPAGESIZE, 0, pageSize);
  Send(window, id, TBM_SETTICFREQ, static_cast<WPARAM>(ticFrequency), 0);
}

// A null slot leaves the file unread and returns the defaults. Otherwise the slot is overwritten
// even when the record is null, and OK then has nothing to store.
DialogSettings LoadSettings(VorbisEncParam** slot) {
  DialogSettings settings;
  if (slot == nullptr)
    return settings;
  int index = kBitrateFallbackIndex;
  VorbisEncParam* record = ReadEncoderCfg(&index);
  if (record != nullptr) {
    settings.bitrateIndex = index;
    settings.coupling = (record->Flags & FlagChannelCoupling) != 0;
    settings.quality = record->Quality;
    settings.lpfCutoff = record->LpfCutoff;
    settings.bitrateLimit = (record->Flags & FlagBitrateLimit) != 0;
    settings.hardLimit = (record->Flags & FlagHardLimit) != 0;
    settings.minBitrate = record->MinBitrate;
    settings.maxBitrate = record->MaxBitrate;
  }
  // The record the slot held before belongs to whoever put it there.
  *slot = record;
  return settings;
}

INT_PTR InitDialog(HWND window, VorbisEncParam** slot) {
  const DialogSettings settings = LoadSettings(slot);
  // OK finds the slot again through this property, as later messages do not carry the creation
  // parameter.
  SetPropA(window, kSlotProperty, static_cast<HANDLE>(slot));

  for (const char* label : BitrateLabels) {
    Send(window, IDC_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
  }
  Send(window, IDC_MODE, CB_SETCURSEL, static_cast<WPARAM>(settings.bitrateIndex));

  // The range has to come before the position, since a new trackbar ends at 100 and would clip
  // anything above it.
  SetUpSlider(window, IDC_QUALITY, FALSE, 110, 10, 10);
  // The file's quality has no bounds; the slider clamps what it is given.
  const long long position = static_cast<long long>(settings.quality) + kQualitySliderOffset;
  // The sum is made in 64 bits because a quality near INT_MAX plus the offset would overflow an
  // int.
  Send(window, IDC_QUALITY, TBM_SETPOS, TRUE,
       static_cast<LPARAM>(std::clamp<long long>(position, INT_MIN, INT_MAX)));
  // Shows the file's own value, which can lie outside the slider's range. OK stores the slider's
  // value.
  SetQualityText(window, settings.quality);

  const bool qualityMode = settings.bitrateIndex == kQualityMode;
  EnableQualityControls(window, qualityMode);
  Enable(window, IDC_BITRATE_LIMIT, !qualityMode);
  Enable(window, IDC_HARD_LIMIT, !qualityMode);

  SetChecked(window, IDC_COUPLING, settings.coupling);
  // Zero and negative cut-offs both count as "not set" and bring up the estimated default.
  SetChecked(window, IDC_USE_LOWPASS, settings.lpfCutoff > 0);

  SetUpSlider(window, IDC_LOWPASS, TRUE, 4800, 50, 500);
  if (settings.lpfCutoff > 0) {
    Send(window, IDC_LOWPASS, TBM_SETPOS, TRUE, settings.lpfCutoff / kHertzPerLowpassStep);
    SetHertzText(window, settings.lpfCutoff);
  } else {
    // The estimate reads the mode list and the quality slider, so both must be filled by now.
    Enable(window, IDC_LOWPASS, false);
    ShowDefaultLowpass(window);
  }

  // The range lists leave out the quality entry, so their position i is entry i + 1 of the bitrate
  // table.
  for (std::size_t i = 1; i < BitrateLabels.size(); ++i) {
    Send(window, IDC_MIN_BITRATE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(BitrateLabels[i]));
    Send(window, IDC_MAX_BITRATE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(BitrateLabels[i]));
  }
  SetKbpsField(window, IDC_MIN_BITRATE, settings.minBitrate);
  SetKbpsField(window, IDC_MAX_BITRATE, settings.maxBitrate);

  SetChecked(window, IDC_BITRATE_LIMIT, settings.bitrateLimit);
  SetChecked(window, IDC_HARD_LIMIT, settings.hardLimit);
  EnableRangeFields(window);

  SetFocus(GetDlgItem(window, IDC_MODE));
  CorePrepareDialog(window);
  // Reads the coupling box as well as the mode and the slider, so it must follow the code that
  // sets them.
  ShowNominalBitrate(window);
  CoreRegisterDialog(window);
  ShowWindow(window, SW_SHOW);
  return 1;
}

void ChangeMode(HWND window) {
  const bool qualityMode = ModeSelection(window) == kQualityMode;
  EnableQualityControls(window, qualityMode);
  Enable(window, IDC_BITRATE_LIMIT, !qualityMode);
  Enable(window, IDC_HARD_LIMIT, !qualityMode);
  // The limit boxes may still be ticked while disabled, so the range fields are switched off
  // directly here. On leaving quality mode the boxes decide again.
  if (qualityMode) {
    Enable(window, IDC_MIN_BITRATE, false);
    Enable(window, IDC_MAX_BITRATE, false);
  } else {
    EnableRangeFields(window);
  }
  ShowDefaultLowpass(window);
  ShowNominalBitrate(window);
}

// Whatever was typed, the field shows a number and "kbps", with the caret where it was.
void NormaliseRangeField(HWND window, int id) {
  // Typing 9 after the 12 of "12kbps" gives 129 and leaves "129kbps"; an emptied field becomes
  // "0kbps". The selection is read before the text is replaced, because new text resets it.
  const int kbps = FieldNumber(window, id);
  DWORD start = 0;
  DWORD end = 0;
  Send(window, id, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  SetKbpsField(window, id, kbps);
  Send(window, id, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
}

// The minimum can never be picked above the chosen bitrate, nor the maximum below it.
void SnapRangeList(HWND window, int id) {
  const int mode = ModeSelection(window);
  if (mode == kQualityMode)
    return;
  // Adding 1 turns the list position into a table index that can be compared with the mode. With
  // 128kbps chosen (mode 6), picking 192kbps as the minimum gives index 8, which is cut to 6 and
  // selects position 5, 128kbps.
  int index = static_cast<int>(Send(window, id, CB_GETCURSEL)) + 1;
  index = id == IDC_MIN_BITRATE ? std::min(index, mode) : std::max(index, mode);
  Send(window, id, CB_SETCURSEL, static_cast<WPARAM>(index - 1));
}

// Typed numbers never pass through SnapRangeList, so the range is held to the bitrate again here.
// At 128 kbps a typed minimum of 200 and a typed maximum of 96 are both stored as 128.
void StoreSettings(HWND window, VorbisEncParam& record) {
  const int index = ModeSelection(window);
  record.Bitrate = SelectedBitrate(window);
  record.Quality = SliderQuality(window);
  // Assigning rather than adding clears the old limit flags; they come back below only if their
  // boxes are ticked.
  record.Flags = IsChecked(window, IDC_COUPLING) ? FlagChannelCoupling : 0;
  record.LpfCutoff = IsChecked(window, IDC_USE_LOWPASS)
                         ? SliderPosition(window, IDC_LOWPASS) * kHertzPerLowpassStep
                         : -1;
  int minimum = FieldNumber(window, IDC_MIN_BITRATE);
  if (minimum < 0) {
    minimum = 0;
  } else if (record.Bitrate > 0) {
    minimum = std::min(record.Bitrate, minimum);
  }
  record.MinBitrate = minimum;
  int maximum = FieldNumber(window, IDC_MAX_BITRATE);
  if (record.Bitrate > 0)
    maximum = std::max(record.Bitrate, maximum);
  record.MaxBitrate = maximum;
  // A limit box can stay ticked while quality mode disables it, so the mode is tested too and no
  // limit flag is stored.
  if (IsChecked(window, IDC_BITRATE_LIMIT) && index != kQualityMode) {
    record.Flags |= FlagBitrateLimit;
  }
  if (IsChecked(window, IDC_HARD_LIMIT) && index != kQualityMode)
    record.Flags |= FlagHardLimit;
}

// The controls are read before the window is destroyed, as they and the property go with it. With
// no slot or no record the window just closes.
void ConfirmSettings(HWND window) {
  auto* slot = static_cast<VorbisEncParam**>(GetPropA(window, kSlotProperty));
  if (slot != nullptr && *slot != nullptr) {
    StoreSettings(window, **slot);
    WriteEncoderCfg(**slot);
  }
  DestroyWindow(window);
}

INT_PTR OnCommand(HWND window, int id, WORD code) {
  switch (id) {
    case IDOK:
      ConfirmSettings(window);
      return 1;
    case IDCANCEL:
      // The window is modeless, so it is ended with DestroyWindow and not EndDialog. The record
      // loaded at opening stays in the slot.
      DestroyWindow(window);
      return 1;
    case IDC_MODE:
      // Sent when the user settles on an entry, so moving through the open list does not rerun the
      // estimates.
      if (code != CBN_SELENDOK)
        return 0;
      ChangeMode(window);
      return 1;
    case IDC_COUPLING:
      ShowDefaultLowpass(window);
      ShowNominalBitrate(window);
      return 0;
    case IDC_USE_LOWPASS:
      // Ticking the box starts the user from the estimated default. Unticking leaves the slider
      // where it is, but OK then stores -1.
      if (IsChecked(window, IDC_USE_LOWPASS)) {
        ShowDefaultLowpass(window);
        Enable(window, IDC_LOWPASS, true);
      } else {
        Enable(window, IDC_LOWPASS, false);
      }
      return 0;
    case IDC_BITRATE_LIMIT:
    case IDC_HARD_LIMIT:
      EnableRangeFields(window);
      return 0;
    case IDC_MIN_BITRATE:
    case IDC_MAX_BITRATE:
      if (code == CBN_EDITCHANGE)
        NormaliseRangeField(window, id);
      if (code == CBN_SELCHANGE)
        SnapRangeList(window, id);
      return 0;
    default:
      return 0;
  }
}

void OnSliderMoved(HWND window, WORD code, HWND slider) {
  // Skips TB_ENDTRACK, which follows a movement already handled and would only repeat both
  // estimates.
  if (code > TB_BOTTOM)
    return;
  // The slider is asked for its position because the message carries one only for the thumb codes,
  // not for keys or page clicks.
  const int position = static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0));
  switch (GetDlgCtrlID(slider)) {
    case IDC_QUALITY:
      SetQualityText(window, position - kQualitySliderOffset);
      ShowDefaultLowpass(window);
      ShowNominalBitrate(window);
      break;
    case IDC_LOWPASS:
      SetHertzText(window, position * kHertzPerLowpassStep);
      break;
    default:
      break;
  }
}

}  // namespace

INT_PTR CALLBACK SettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // For this message lParam is the creation parameter, the address of the host's slot.
    case WM_INITDIALOG:
      return InitDialog(window, reinterpret_cast<VorbisEncParam**>(lParam));
    case WM_COMMAND:
      return OnCommand(window, LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
      OnSliderMoved(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    // OK and Cancel both arrive here through DestroyWindow, so the property and the registration
    // made at opening are undone in one place.
    case WM_DESTROY:
      RemovePropA(window, kSlotProperty);
      CoreUnregisterDialog(window);
      return 1;
    default:
      return 0;
  }
}

}  // namespace rorovidu
