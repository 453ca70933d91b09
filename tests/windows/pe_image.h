// The tables of a PE image read from its file: what it imports and exports, and from where.
// Read from the bytes rather than through the loader, so an image is judged exactly as built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

struct PeImport {
  std::string name;                      // empty when imported by ordinal
  std::optional<std::uint16_t> ordinal;  // set when imported by ordinal
};

struct PeImportedLibrary {
  std::string library;
  std::vector<PeImport> imports;
};

struct PeExport {
  std::uint32_t ordinal;
  std::string name;  // empty when exported by ordinal only
};

struct PeImage {
  std::uint16_t machine = 0;
  std::uint16_t characteristics = 0;
  std::uint16_t optionalMagic = 0;
  // Major and minor version of the oldest Windows the image says it needs, from the optional
  // header (5.1 is Windows XP); a loader refuses an image whose subsystem version is newer than
  // the system.
  std::pair<std::uint16_t, std::uint16_t> osVersion;
  std::pair<std::uint16_t, std::uint16_t> subsystemVersion;
  std::vector<PeImportedLibrary> imports;
  std::vector<PeExport> exports;
};

// Nothing when the file cannot be read or is not a PE image; a table that points outside the
// file is left empty.
std::optional<PeImage> ReadPeImage(const std::string& path);

}  // namespace support
