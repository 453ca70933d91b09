// Settings chosen on the command line for one run, applied on top of the record loaded from the
// settings file; the file itself is never changed by them.
#pragma once

#include <optional>
#include <string_view>

#include "settings_facts/bitrate_table.h"
#include "settings_facts/settings_file.h"
#include "vss/vorbis_enc_param.h"

namespace player {

// The bitrates the encoder offers, -1 standing for quality mode, to check a request before
// anything is encoded.
inline constexpr const auto& kSelectableBitrates = rorovidu::BitrateTable;
inline constexpr int kHighestLowpass = rorovidu::kMaxLpfCutoff;

struct SettingsEdits {
  std::optional<int> quality;  // hundredths
  std::optional<int> bitrate;  // kbps, -1 = quality mode
  std::optional<int> minBitrate;
  std::optional<int> maxBitrate;
  std::optional<int> lowpass;  // Hz, -1 = the encoder's own choice
  std::optional<bool> bitrateLimit;
  std::optional<bool> hardLimit;
  std::optional<bool> coupling;
  bool managed = false;  // oggenc's --managed: managed bitrate is asked for, whatever the file says

  // Whether the edits choose between quality mode and managed bitrate or shape the latter.
  bool ModeGiven() const {
    return quality || bitrate || minBitrate || maxBitrate || bitrateLimit || hardLimit || managed;
  }
};

// Parsers for the option values; they throw UsageError naming the option and what it accepts.
int ParseQuality(std::string_view text);  // "0.40" gives 40
// -1, or any whole kbps in the range of kSelectableBitrates, which the encoder keeps bitrates in.
int ParseBitrate(std::string_view text);
int ParseKbps(std::string_view option, std::string_view text);
int ParseLowpass(std::string_view text);  // 0 or less gives -1

// Throws UsageError when the result would break the rules of a settings record: limits in
// quality mode, or an explicit limit on the wrong side of the bitrate.
void ApplySettingsEdits(const SettingsEdits& edits, VorbisEncParam& record);

}  // namespace player
