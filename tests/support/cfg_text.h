// Reads back what an Encoder.cfg holds, for tests that check what was written.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace support {

// The key/value pairs of an INI text in the order they stand; comment lines are skipped.
std::vector<std::pair<std::string, std::string>> CfgLines(const std::string& text);

// The same as a lookup; the first of duplicate keys counts, as the profile reader has it.
std::map<std::string, std::string> CfgKeys(const std::string& text);

}  // namespace support
