// The settings dialog's resource: its control ids and its template, the one definition that both
// the dialog procedure and the Windows resource script are made from.
#pragma once

#include "platform/dialog_template.h"

namespace rorovidu {

inline constexpr int kSettingsDialogResource = 102;

inline constexpr int IDC_STATIC = -1;
inline constexpr int IDC_MODE = 1000;
inline constexpr int IDC_QUALITY = 1001;
inline constexpr int IDC_QUALITY_TEXT = 1002;
inline constexpr int IDC_COUPLING = 1003;
inline constexpr int IDC_QUALITY_LABEL = 1004;
inline constexpr int IDC_LOWPASS = 1005;
inline constexpr int IDC_LOWPASS_TEXT = 1006;
inline constexpr int IDC_USE_LOWPASS = 1007;
inline constexpr int IDC_NOMINAL_TEXT = 1008;
inline constexpr int IDC_MIN_BITRATE = 1010;
inline constexpr int IDC_MAX_BITRATE = 1011;
inline constexpr int IDC_HARD_LIMIT = 1012;
inline constexpr int IDC_BITRATE_LIMIT = 1014;

extern const DialogTemplate SettingsDialogTemplate;

}  // namespace rorovidu
