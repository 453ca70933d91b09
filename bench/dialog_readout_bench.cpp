// The cost of one notification from the quality slider while it is dragged: the dialog reruns
// both estimates, each a full libvorbisenc set-up, before the readouts change. A drag stays smooth
// only while this is well inside one 60 Hz frame (16 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "dialog/settings_dialog.h"
#include "dialog/settings_dialog_template.h"
#include "platform/win_ui.h"
#include "settings/settings_path.h"
#include "support/temp_settings_folder.h"
#include "vss/core.h"
#include "vss/vorbis_enc_param.h"

namespace {

using namespace rorovidu;

void QualitySliderNotification(benchmark::State& state) {
  support::TempSettingsFolder folder;
  BuildSettingsPath();
  folder.writeCfg("[aotuvEncoder]\r\nBitrate=-1\r\nQuality=40\r\n");
  VorbisEncParam* slot = nullptr;
  const HWND dialog = CreateDialogParamA(platform::ModuleHandleOf(&SettingsDialogTemplate),
                                         MAKEINTRESOURCEA(kSettingsDialogResource), nullptr,
                                         SettingsDialogProc, reinterpret_cast<LPARAM>(&slot));
  if (dialog == nullptr) {
    state.SkipWithError("the dialog did not open");
    return;
  }
  const HWND slider = GetDlgItem(dialog, IDC_QUALITY);
  int position = 0;
  for (auto _ : state) {
    // Every position of the range in turn, as a drag across the slider would give them.
    position = (position + 7) % 111;
    SendDlgItemMessageA(dialog, IDC_QUALITY, TBM_SETPOS, TRUE, position);
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position),
                 reinterpret_cast<LPARAM>(slider));
  }
  char readout[32];
  GetDlgItemTextA(dialog, IDC_NOMINAL_TEXT, readout, sizeof readout);
  state.SetLabel(std::string("last nominal readout ") + readout);
  DestroyWindow(dialog);
  CoreFree(slot);
}
BENCHMARK(QualitySliderNotification)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
