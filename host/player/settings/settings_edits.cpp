/*
 * Turns option texts into checked numbers and lays the chosen ones over a loaded settings record.
 * The parsers judge each text alone; ApplySettingsEdits judges the combination, after copying the
 * edits in, because the bitrate that decides the mode may come from either source. A throw from it
 * can leave the record partly changed, so the caller should not go on using that record.
 */
#include "settings/settings_edits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "settings/usage_error.h"

namespace player {
namespace {

// The whole text must be the number: "12k", " 12", "+12" and values too big for long long all give
// nothing.
std::optional<long long> WholeNumber(std::string_view text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    return std::nullopt;
  return value;
}

// The flag may be a mask of several bits, which are then set or cleared together.
void SetFlag(VorbisEncParam& record, std::uint32_t flag, bool on) {
  record.Flags = on ? record.Flags | flag : record.Flags & ~flag;
}

}  // namespace

int ParseQuality(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan", and lround needs a value that fits a long, so both
  // are ruled out before rounding.
  const bool number = !text.empty() && error == std::errc() && end == text.data() + text.size() &&
                      std::isfinite(value) && std::fabs(value) < 1e6;
  // Rounding matters: 0.29 * 100.0 falls just under 29 and would be cut to 28. The range is
  // checked afterwards, so "1.004" passes as 100.
  const long hundredths = number ? std::lround(value * 100.0) : 0;
  if (!number || hundredths < -10 || hundredths > 100) {
    throw UsageError(
        "--quality takes a value from -0.10 to 1.00 (0.40 is the usual choice; oggenc's -q 5 is "
        "-q 0.50 here), not '" +
        std::string(text) + "'");
  }
  return static_cast<int>(hundredths);
}

int ParseBitrate(std::string_view text) {
  // Relies on the table's order: the quality mode entry first, then bitrates from lowest to
  // highest.
  constexpr int kLowest = kSelectableBitrates[1];
  constexpr int kHighest = kSelectableBitrates.back();
  auto value = WholeNumber(text);
  if (!value || (*value != -1 && (*value < kLowest || *value > kHighest))) {
    throw UsageError("--bitrate takes a bitrate from " + std::to_string(kLowest) + " to " +
                     std::to_string(kHighest) +
                     " kbps for two channels (the encoder's range), or -1 for quality mode, "
                     "not '" +
                     std::string(text) + "'");
  }
  return static_cast<int>(*value);
}

int ParseKbps(std::string_view option, std::string_view text) {
  auto value = WholeNumber(text);
  // Zero is accepted here; whether a limit suits the bitrate is settled in ApplySettingsEdits. The
  // upper bound keeps the cast to int exact.
  if (!value || *value < 0 || *value > 100000) {
    throw UsageError(std::string(option) + " takes a bitrate in kbps, not '" + std::string(text) +
                     "'");
  }
  return static_cast<int>(*value);
}

int ParseLowpass(std::string_view text) {
  auto value = WholeNumber(text);
  if (!value || *value > kHighestLowpass) {
    throw UsageError("--lowpass takes a cut-off in Hz up to " + std::to_string(kHighestLowpass) +
                     " (0 for the encoder's own), not '" + std::string(text) + "'");
  }
  // Negative numbers of any size become -1 before the cast, so none can wrap.
  return *value <= 0 ? -1 : static_cast<int>(*value);
}

void ApplySettingsEdits(const SettingsEdits& edits, VorbisEncParam& record) {
  if (edits.quality)
    record.Quality = *edits.quality;
  if (edits.bitrate)
    record.Bitrate = *edits.bitrate;
  if (edits.lowpass)
    record.LpfCutoff = *edits.lowpass;
  if (edits.minBitrate)
    record.MinBitrate = *edits.minBitrate;
  if (edits.maxBitrate)
    record.MaxBitrate = *edits.maxBitrate;
  if (edits.coupling)
    SetFlag(record, FlagChannelCoupling, *edits.coupling);
  if (edits.bitrateLimit)
    SetFlag(record, FlagBitrateLimit, *edits.bitrateLimit);
  if (edits.hardLimit)
    SetFlag(record, FlagHardLimit, *edits.hardLimit);

  if (record.Bitrate < 0) {
    // Only limits asked for in this run are an error in quality mode. Switching one off passes,
    // and flags left from the loaded record are cleared silently below.
    if (edits.bitrateLimit.value_or(false) || edits.hardLimit.value_or(false) || edits.managed) {
      throw UsageError(
          "--managed, -m, -M, --limit-bitrate and --hard-limit need a bitrate (-b KBPS); quality "
          "mode has no limits");
    }
    SetFlag(record, FlagBitrateLimit | FlagHardLimit, false);
    return;
  }
  // Only a limit given in this run can be refused; a stored one is adjusted further down.
  if (edits.minBitrate && *edits.minBitrate > record.Bitrate) {
    throw UsageError("--min-bitrate " + std::to_string(*edits.minBitrate) +
                     " is above the bitrate of " + std::to_string(record.Bitrate) + " kbps");
  }
  if (edits.maxBitrate && *edits.maxBitrate < record.Bitrate) {
    throw UsageError("--max-bitrate " + std::to_string(*edits.maxBitrate) +
                     " is below the bitrate of " + std::to_string(record.Bitrate) + " kbps");
  }
  // Limits kept from the settings file follow a new bitrate, as the file's own reader does.
  record.MinBitrate = std::min(std::max(record.MinBitrate, 0), record.Bitrate);
  // Stored limits of 160 and 192 become 128 and 192 for a bitrate of 128, and 160 and 256 for one
  // of 256.
  record.MaxBitrate = std::max(record.MaxBitrate, record.Bitrate);
}

}  // namespace player
