/*
 * Reads Encoder.cfg into a new encoder record and writes a record back, key by key through the
 * profile functions. Reading settles the bitrate first, because the limit flags and the minimum
 * and maximum are then fitted to it. Both directions use settingsPath, so BuildSettingsPath has to
 * run before either.
 */
#include "settings/encoder_cfg.h"

#include <algorithm>
#include <cstdio>

#include "platform/win_profile.h"
#include "settings/param_ranges.h"
#include "settings/settings_path.h"
#include "settings_facts/bitrate_table.h"
#include "settings_facts/settings_file.h"
#include "vss/core.h"
#include "vss/fourcc.h"

namespace rorovidu {
namespace {

// A missing key compares as `defaultText`, so that argument decides the result when the file is
// silent. Case does not matter.
bool TextEquals(const char* key, const char* defaultText, const char* word) {
  // Sixteen bytes as the file format has always been read: a longer value compares by its
  // first fifteen characters.
  char text[16];
  GetPrivateProfileStringA(kSettingsSection, key, defaultText, text, sizeof text, settingsPath);
  return lstrcmpiA(text, word) == 0;
}

int ReadInt(const char* key, int defaultValue) {
  return static_cast<int>(GetPrivateProfileIntA(kSettingsSection, key, defaultValue, settingsPath));
}

// 192 gives position 8; 100 is not in the table and gives the fallback 6, which is 128.
int BitrateIndexOf(int bitrate) {
  const auto* entry = std::find(BitrateTable.begin(), BitrateTable.end(), bitrate);
  return entry == BitrateTable.end() ? kBitrateFallbackIndex
                                     : static_cast<int>(entry - BitrateTable.begin());
}

void WriteFlag(const char* key, bool set) {
  WritePrivateProfileStringA(kSettingsSection, key, set ? "TRUE" : "FALSE", settingsPath);
}

void WriteInt(const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  WritePrivateProfileStringA(kSettingsSection, key, text, settingsPath);
}

}  // namespace

VorbisEncParam* ReadEncoderCfg(int* bitrateIndex) {
  auto* param = static_cast<VorbisEncParam*>(CoreAlloc(1, 32));
  if (param == nullptr)
    return nullptr;
  param->FourCC = kFourCC_ABFW;
  param->Size = sizeof(VorbisEncParam);
  param->Flags = 0;

  // Only "FALSE" turns coupling off, so an unknown word leaves it on; the two limits need "TRUE",
  // so there an unknown word means off.
  if (!TextEquals(kKeyChannelCoupling, "TRUE", "FALSE"))
    param->Flags |= FlagChannelCoupling;

  const int index = BitrateIndexOf(ReadInt(kKeyBitrate, 128));
  param->Bitrate = BitrateTable[index];

  param->Quality = ReadInt(kKeyQuality, 40);
  // Only the upper end is bounded, so -1, which stands for no chosen cut-off, passes through.
  param->LpfCutoff = std::min(ReadInt(kKeyLpfCutoff, -1), kMaxLpfCutoff);

  // Limits belong to bitrate mode; quality mode never carries them.
  if (TextEquals(kKeyBitrateLimit, "FALSE", "TRUE") && index != 0) {
    param->Flags |= FlagBitrateLimit;
  }
  if (TextEquals(kKeyHardLimit, "FALSE", "TRUE") && index != 0)
    param->Flags |= FlagHardLimit;

  const int minBitrate = std::max(ReadInt(kKeyMinBitrate, 48), 0);
  // At 128 a minimum of 200 becomes 128 and a maximum of 64 becomes 128. Quality mode's -1 is no
  // bitrate to compare with, so there the values stand.
  param->MinBitrate = param->Bitrate > 0 ? std::min(param->Bitrate, minBitrate) : minBitrate;
  const int maxBitrate = ReadInt(kKeyMaxBitrate, 352);
  param->MaxBitrate = param->Bitrate > 0 ? std::max(param->Bitrate, maxBitrate) : maxBitrate;

  if (bitrateIndex != nullptr)
    *bitrateIndex = index;
  return param;
}

void WriteEncoderCfg(const VorbisEncParam& param) {
  WriteFlag(kKeyChannelCoupling, (param.Flags & FlagChannelCoupling) != 0);
  WriteInt(kKeyBitrate, param.Bitrate);
  WriteInt(kKeyQuality, param.Quality);
  WriteInt(kKeyLpfCutoff, param.LpfCutoff);
  WriteInt(kKeyMinBitrate, param.MinBitrate);
  WriteInt(kKeyMaxBitrate, param.MaxBitrate);
  WriteFlag(kKeyBitrateLimit, (param.Flags & FlagBitrateLimit) != 0);
  WriteFlag(kKeyHardLimit, (param.Flags & FlagHardLimit) != 0);
}

}  // namespace rorovidu
