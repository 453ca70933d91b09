// The settings dialog: a modeless window in which the user edits the encoder settings, created
// from resource 102 with the address of the host's record slot (VorbisEncParam**, possibly null)
// as its creation parameter.
#pragma once

#include "platform/win_ui.h"

namespace rorovidu {

// Fills the slot with a fresh record read from Encoder.cfg when it opens; OK changes that record
// in place and writes it to the file. The slot and its record must outlive the window.
INT_PTR CALLBACK SettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace rorovidu
