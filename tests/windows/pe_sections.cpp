/*
 * Reads a PE file whole and cuts it into named sections. ReadPeSections finds the section table
 * through the headers and copies each section's bytes, looking up long names in the string table.
 * A section entry or long name beyond the end of the file makes the whole result empty rather than
 * partial.
 */
#include "pe_sections.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace support {
namespace {

std::uint32_t Little(const std::string& data, std::size_t at, int count) {
  // A field that does not fit in the file reads as 0.
  if (at > data.size() || static_cast<std::size_t>(count) > data.size() - at)
    return 0;
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
  return value;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Binary mode matters on Windows, where text mode would translate line endings.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::vector<PeSection>> ReadPeSections(const std::string& path) {
  const auto file = ReadWholeFile(path);
  if (!file || file->compare(0, 2, "MZ") != 0)
    return std::nullopt;
  const std::string& data = *file;
  const std::size_t header = Little(data, 0x3C, 4);
  // The explicit length keeps the two zero bytes, which a plain literal would lose.
  if (data.compare(header, 4, std::string("PE\0\0", 4)) != 0)
    return std::nullopt;
  const std::size_t coff = header + 4;
  const std::uint32_t count = Little(data, coff + 2, 2);
  const std::size_t symbols = Little(data, coff + 8, 4);
  const std::size_t symbolCount = Little(data, coff + 12, 4);
  const std::size_t table = coff + 20 + Little(data, coff + 16, 2);
  // Names longer than eight bytes are "/offset" into the string table after the symbols.
  const std::size_t strings = symbols + symbolCount * 18;
  std::vector<PeSection> sections;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = table + i * 40;
    if (entry + 40 > data.size())
      return std::nullopt;
    std::string name = data.substr(entry, 8);
    // An eight-byte name has no terminator; find then gives npos and the minimum keeps all eight.
    name.resize(std::min(name.find('\0'), name.size()));
    if (!name.empty() && name[0] == '/' && symbols != 0) {
      // The offset counts from the table's start, including its four-byte size field, so "/4" is
      // the first string.
      const std::size_t at = strings + std::stoul(name.substr(1));
      if (at >= data.size())
        return std::nullopt;
      name = data.substr(at, data.find('\0', at) - at);
    }
    const std::size_t memorySize = Little(data, entry + 8, 4);
    const std::size_t fileSize = Little(data, entry + 16, 4);
    const std::size_t offset = Little(data, entry + 20, 4);
    std::string contents;
    if (offset < data.size())
      contents = data.substr(offset, std::min({memorySize, fileSize, data.size() - offset}));
    sections.push_back({name, contents});
  }
  return sections;
}

}  // namespace support
