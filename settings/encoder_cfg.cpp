#include "settings/encoder_cfg.h"

#include <algorithm>
#include <cstdio>

#include "platform/win_profile.h"
#include "settings/bitrate_table.h"
#include "settings/param_ranges.h"
#include "settings/settings_path.h"
#include "vss/core.h"
#include "vss/fourcc.h"

namespace rorovidu {
namespace {

constexpr char kSection[] = "aotuvEncoder";

bool TextEquals(const char* key, const char* defaultText, const char* word) {
  // Sixteen bytes as the file format has always been read: a longer value compares by its
  // first fifteen characters.
  char text[16];
  GetPrivateProfileStringA(kSection, key, defaultText, text, sizeof text, settingsPath);
  return lstrcmpiA(text, word) == 0;
}

int ReadInt(const char* key, int defaultValue) {
  return static_cast<int>(GetPrivateProfileIntA(kSection, key, defaultValue, settingsPath));
}

int BitrateIndexOf(int bitrate) {
  const auto* entry = std::find(BitrateTable.begin(), BitrateTable.end(), bitrate);
  return entry == BitrateTable.end() ? kBitrateFallbackIndex
                                     : static_cast<int>(entry - BitrateTable.begin());
}

void WriteFlag(const char* key, bool set) {
  WritePrivateProfileStringA(kSection, key, set ? "TRUE" : "FALSE", settingsPath);
}

void WriteInt(const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  WritePrivateProfileStringA(kSection, key, text, settingsPath);
}

}  // namespace

VorbisEncParam* ReadEncoderCfg(int* bitrateIndex) {
  auto* param = static_cast<VorbisEncParam*>(CoreAlloc(1, 32));
  if (param == nullptr)
    return nullptr;
  param->FourCC = kFourCC_ABFW;
  param->Size = sizeof(VorbisEncParam);
  param->Flags = 0;

  if (!TextEquals("UseChannelCoupling", "TRUE", "FALSE"))
    param->Flags |= FlagChannelCoupling;

  const int index = BitrateIndexOf(ReadInt("Bitrate", 128));
  param->Bitrate = BitrateTable[index];

  param->Quality = ReadInt("Quality", 40);
  param->LpfCutoff = std::min(ReadInt("LPF CutOff Freq", -1), kMaxLpfCutoff);

  // Limits belong to bitrate mode; quality mode never carries them.
  if (TextEquals("UseBitrateLimit", "FALSE", "TRUE") && index != 0) {
    param->Flags |= FlagBitrateLimit;
  }
  if (TextEquals("UseHardLimit", "FALSE", "TRUE") && index != 0)
    param->Flags |= FlagHardLimit;

  const int minBitrate = std::max(ReadInt("MinBitrate", 48), 0);
  param->MinBitrate = param->Bitrate > 0 ? std::min(param->Bitrate, minBitrate) : minBitrate;
  const int maxBitrate = ReadInt("MaxBitrate", 352);
  param->MaxBitrate = param->Bitrate > 0 ? std::max(param->Bitrate, maxBitrate) : maxBitrate;

  if (bitrateIndex != nullptr)
    *bitrateIndex = index;
  return param;
}

void WriteEncoderCfg(const VorbisEncParam& param) {
  WriteFlag("UseChannelCoupling", (param.Flags & FlagChannelCoupling) != 0);
  WriteInt("Bitrate", param.Bitrate);
  WriteInt("Quality", param.Quality);
  WriteInt("LPF CutOff Freq", param.LpfCutoff);
  WriteInt("MinBitrate", param.MinBitrate);
  WriteInt("MaxBitrate", param.MaxBitrate);
  WriteFlag("UseBitrateLimit", (param.Flags & FlagBitrateLimit) != 0);
  WriteFlag("UseHardLimit", (param.Flags & FlagHardLimit) != 0);
}

}  // namespace rorovidu
