// The mode list's texts: position i names BitrateTable entry i.
#pragma once

#include <array>
#include <string_view>

#include "settings_facts/bitrate_table.h"

namespace rorovidu {

// Entry 0 is the quality mode and carries no kbps figure, so the check below starts at entry 1.
inline constexpr std::array<const char*, 14> BitrateLabels{
    "品質ベース", "48kbps",  "64kbps",  "80kbps",  "96kbps",  "112kbps", "128kbps",
    "160kbps",    "192kbps", "224kbps", "256kbps", "288kbps", "320kbps", "352kbps"};

namespace detail {

// Reads the digits before the suffix: "128kbps" goes through 1 and 12 to 128. A bare "kbps" fails
// instead of passing as 0.
constexpr bool LabelNamesKbps(std::string_view label, int kbps) {
  if (!label.ends_with("kbps"))
    return false;
  label.remove_suffix(4);
  int value = 0;
  for (char digit : label) {
    if (digit < '0' || digit > '9')
      return false;
    value = value * 10 + (digit - '0');
  }
  return !label.empty() && value == kbps;
}

// A table longer than the labels also stops the build, because indexing past an array is not a
// constant expression.
constexpr bool LabelsMatchTable() {
  for (std::size_t i = 1; i < BitrateTable.size(); ++i) {
    if (!LabelNamesKbps(BitrateLabels[i], BitrateTable[i]))
      return false;
  }
  return BitrateLabels.size() == BitrateTable.size();
}

}  // namespace detail

static_assert(detail::LabelsMatchTable(), "every bitrate label names its table entry");

}  // namespace rorovidu
