/*
 * Fills the host's class table and implements the five callbacks it points to. The FourCC the host
 * passes selects the encoder in CreateInstance; for the dialog and the records it is only checked,
 * since both classes share one record type and one settings file. Records from LoadParam and
 * CopyParam lie on the core heap and go back through FreeParam. Those two answer 0 or -1, while
 * the other calls that report a status use the VSS result codes.
 */
#include "class_table.h"

#include <cstring>

#include "dialog/settings_dialog.h"
#include "dialog/settings_dialog_template.h"
#include "encoder/rorovidu_enc.h"
#include "module_state.h"
#include "platform/win_ui.h"
#include "plugin_texts.h"
#include "settings/encoder_cfg.h"
#include "vss/core.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace rorovidu {
namespace {

// The three arrays run in parallel: position 0 is the plain class, position 1 the RIFF one. The
// table hands out their addresses, so they need static storage.
constexpr VssULong kClassFourCCs[] = {kFourCC_ABFW, kFourCC_AOBF};
constexpr const char* kClassNames[] = {kPlainClassName, kRiffClassName};
constexpr const char* kClassExtensions[] = {kPlainExtension, kRiffExtension};

bool IsOurClass(VssULong fourCC) {
  return fourCC == kFourCC_ABFW || fourCC == kFourCC_AOBF;
}

}  // namespace

VssULong CreateInstance(VssULong fourCC, Class_VCOM** out) {
  if (fourCC == kFourCC_ABFW)
    return CreateInstance_RORoviduEnc(out);
  if (fourCC == kFourCC_AOBF)
    return CreateInstance_RKRIFFVorbisEnc(out);
  return VSS_ERR_NO_SUCH_CLASS;
}

VssWindow CreateParamDialog(VssULong fourCC, std::uintptr_t, VssWindow parent,
                            VorbisEncParam** slot) {
  if (!IsOurClass(fourCC))
    return nullptr;
  // Modeless and owned by the host's window; the dialog fills the slot and writes it back on OK.
  return CreateDialogParamA(ModuleInstance(), MAKEINTRESOURCEA(kSettingsDialogResource),
                            static_cast<HWND>(parent), SettingsDialogProc,
                            reinterpret_cast<LPARAM>(slot));
}

VssULong FreeParam(VorbisEncParam* param) {
  CoreFree(param);
  return VSS_OK;
}

VssLong LoadParam(VssULong fourCC, VorbisEncParam** out) {
  if (!IsOurClass(fourCC) || out == nullptr)
    return -1;
  *out = ReadEncoderCfg();
  return *out != nullptr ? 0 : -1;
}

VssLong CopyParam(VssULong fourCC, VorbisEncParam** out, const VorbisEncParam* source) {
  if (!IsOurClass(fourCC) || out == nullptr || source == nullptr)
    return -1;
  auto* copy = static_cast<VorbisEncParam*>(CoreAlloc(1, sizeof(VorbisEncParam)));
  *out = copy;
  // The slot already holds the null here, so a failed copy leaves no stale pointer behind.
  if (copy == nullptr)
    return -1;
  std::memcpy(copy, source, sizeof(VorbisEncParam));
  return 0;
}

VssULong GetClassTable(VSSClassTable* table) {
  if (table == nullptr)
    return VSS_ERR_BAD_PARAM;
  // Must match the length of the three arrays, which carry no end mark.
  table->count = 2;
  table->fourCCs = kClassFourCCs;
  table->names = kClassNames;
  table->extensions = kClassExtensions;
  table->createInstance = CreateInstance;
  table->createDialog = CreateParamDialog;
  table->freeParam = FreeParam;
  table->loadParam = LoadParam;
  table->copyParam = CopyParam;
  return VSS_OK;
}

}  // namespace rorovidu
