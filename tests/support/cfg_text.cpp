/*
 * Splits INI text into pairs at each line's first '=', so a value may itself contain one.
 */
#include "support/cfg_text.h"

#include <sstream>

namespace support {

std::vector<std::pair<std::string, std::string>> CfgLines(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline stops at '\n' only, so a CRLF line still ends in '\r'.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const auto equals = line.find('=');
    if (equals != std::string::npos && line[0] != ';')
      lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return lines;
}

std::map<std::string, std::string> CfgKeys(const std::string& text) {
  const auto lines = CfgLines(text);
  // The map's range constructor skips a key it already holds.
  return {lines.begin(), lines.end()};
}

}  // namespace support
