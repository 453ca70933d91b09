/*
 * Writes an encoder parameter record as text, one key=value line per setting, with numbers in
 * decimal and flag bits as TRUE or FALSE.
 */
#include "settings/settings_listing.h"

#include "settings_facts/settings_file.h"

namespace player {
namespace {

const char* Bool(std::uint32_t flags, std::uint32_t flag) {
  return (flags & flag) ? "TRUE" : "FALSE";
}

}  // namespace

std::string FormatSettingsLines(const VorbisEncParam& record) {
  std::string text;
  // Holds text by reference, so the order of the calls below is the order of the lines. The last
  // line ends in a newline too.
  auto line = [&text](const char* key, const std::string& value) {
    text += key;
    text += '=';
    text += value;
    text += '\n';
  };
  line(rorovidu::kKeyChannelCoupling, Bool(record.Flags, FlagChannelCoupling));
  line(rorovidu::kKeyBitrate, std::to_string(record.Bitrate));
  line(rorovidu::kKeyQuality, std::to_string(record.Quality));
  line(rorovidu::kKeyLpfCutoff, std::to_string(record.LpfCutoff));
  line(rorovidu::kKeyMinBitrate, std::to_string(record.MinBitrate));
  line(rorovidu::kKeyMaxBitrate, std::to_string(record.MaxBitrate));
  line(rorovidu::kKeyBitrateLimit, Bool(record.Flags, FlagBitrateLimit));
  line(rorovidu::kKeyHardLimit, Bool(record.Flags, FlagHardLimit));
  return text;
}

}  // namespace player
