#include "settings/settings_listing.h"

namespace player {
namespace {

const char* Bool(std::uint32_t flags, std::uint32_t flag) {
  return (flags & flag) ? "TRUE" : "FALSE";
}

}  // namespace

std::string FormatSettingsLines(const VorbisEncParam& record) {
  std::string text;
  auto line = [&text](const char* key, const std::string& value) {
    text += key;
    text += '=';
    text += value;
    text += '\n';
  };
  line("UseChannelCoupling", Bool(record.Flags, FlagChannelCoupling));
  line("Bitrate", std::to_string(record.Bitrate));
  line("Quality", std::to_string(record.Quality));
  line("LPF CutOff Freq", std::to_string(record.LpfCutoff));
  line("MinBitrate", std::to_string(record.MinBitrate));
  line("MaxBitrate", std::to_string(record.MaxBitrate));
  line("UseBitrateLimit", Bool(record.Flags, FlagBitrateLimit));
  line("UseHardLimit", Bool(record.Flags, FlagHardLimit));
  return text;
}

}  // namespace player
