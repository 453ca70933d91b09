// The section table of a PE image read from its file, long names resolved through the COFF
// string table, as objdump shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace support {

struct PeSection {
  std::string name;
  std::string contents;  // the bytes in the file, cut to the section's size in memory
};

// Nothing when the file cannot be read or is not a PE image.
std::optional<std::vector<PeSection>> ReadPeSections(const std::string& path);

// The whole file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace support
