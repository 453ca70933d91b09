// What Encoder.cfg is called and holds: the module reads and writes it, the host program finds
// it and lists it, and both must mean the same file and the same keys.
#pragma once

namespace rorovidu {

inline constexpr char kSettingsFileName[] = "Encoder.cfg";
inline constexpr char kSettingsSection[] = "aotuvEncoder";

// The eight keys, in the order they are written.
inline constexpr char kKeyChannelCoupling[] = "UseChannelCoupling";
inline constexpr char kKeyBitrate[] = "Bitrate";
inline constexpr char kKeyQuality[] = "Quality";
inline constexpr char kKeyLpfCutoff[] = "LPF CutOff Freq";
inline constexpr char kKeyMinBitrate[] = "MinBitrate";
inline constexpr char kKeyMaxBitrate[] = "MaxBitrate";
inline constexpr char kKeyBitrateLimit[] = "UseBitrateLimit";
inline constexpr char kKeyHardLimit[] = "UseHardLimit";

// The largest settings file the profile functions read; a larger one reads as empty, so the
// module uses its defaults.
inline constexpr unsigned long long kMaxSettingsFileSize = 64ull << 20;

// The highest low-pass cut-off in Hz a record keeps.
inline constexpr int kMaxLpfCutoff = 48000;

}  // namespace rorovidu
