/*
 * Loads a PE file into memory and walks its headers to the export and import tables. ReadPeImage
 * checks the two signatures, takes the header fields at fixed offsets and collects the section
 * list. Image then turns the virtual addresses used by the tables into file offsets, and
 * ReadExports and ReadImports follow them. Reads outside the file or outside the sections give 0
 * or an empty string, so a table that leads nowhere yields no entries.
 */
#include "pe_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace support {
namespace {

struct Section {
  std::uint32_t virtualAddress, virtualSize, fileOffset, fileSize;
};

class Bytes {
 public:
  explicit Bytes(std::string data) : data_(std::move(data)) {}
  bool Has(std::size_t at, std::size_t count) const {
    // Compares count with what remains after at instead of adding the two, since the sum could
    // wrap for a huge offset. The first test keeps the subtraction from wrapping.
    return at <= data_.size() && count <= data_.size() - at;
  }
  std::uint32_t U16(std::size_t at) const { return Has(at, 2) ? Little(at, 2) : 0; }
  std::uint32_t U32(std::size_t at) const { return Has(at, 4) ? Little(at, 4) : 0; }
  std::string Text(std::size_t at) const {
    if (!Has(at, 1))
      return {};
    const std::size_t end = data_.find('\0', at);
    // A string without a terminator runs to the end of the file.
    return data_.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }

 private:
  std::uint32_t Little(std::size_t at, int count) const {
    std::uint32_t value = 0;
    // Takes the highest byte first: 4D 5A gives 0x5A, then 0x5A4D. The unsigned cast keeps bytes
    // above 0x7F from sign-extending over the others.
    for (int i = count - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(data_[at + static_cast<std::size_t>(i)]);
    return value;
  }
  std::string data_;
};

class Image {
 public:
  Image(const Bytes& bytes, std::vector<Section> sections)
      : bytes_(bytes), sections_(std::move(sections)) {}

  // The file offset of a virtual address; nothing when no section holds it.
  std::optional<std::size_t> Offset(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      // With a section at 0x1000 stored at file offset 0x400, address 0x1010 becomes 0x410. The
      // first test must come first, or the subtraction would wrap for lower addresses.
      if (rva >= s.virtualAddress && rva - s.virtualAddress < std::max(s.virtualSize, s.fileSize))
        return s.fileOffset + (rva - s.virtualAddress);
    }
    return std::nullopt;
  }
  std::uint32_t U16(std::uint32_t rva) const { return At(rva, &Bytes::U16); }
  std::uint32_t U32(std::uint32_t rva) const { return At(rva, &Bytes::U32); }
  std::string Text(std::uint32_t rva) const {
    const auto at = Offset(rva);
    return at ? bytes_.Text(*at) : std::string();
  }

 private:
  std::uint32_t At(std::uint32_t rva, std::uint32_t (Bytes::*read)(std::size_t) const) const {
    const auto at = Offset(rva);
    return at ? (bytes_.*read)(*at) : 0;
  }
  // Held by reference, so the Bytes object must outlive the Image.
  const Bytes& bytes_;
  std::vector<Section> sections_;
};

constexpr std::uint32_t kOrdinalFlag32 = 0x80000000u;
constexpr std::size_t kMaxEntries = 100000;  // a bound for tables a broken file claims

std::vector<PeImportedLibrary> ReadImports(const Image& image, std::uint32_t table) {
  std::vector<PeImportedLibrary> libraries;
  for (std::uint32_t entry = table; table != 0 && libraries.size() < kMaxEntries; entry += 20) {
    // The lookup table is preferred because a loader overwrites the table named at +16 with
    // addresses. Where the first field is zero, that second table is the one that holds the names.
    const std::uint32_t lookup = image.U32(entry) != 0 ? image.U32(entry) : image.U32(entry + 16);
    const std::uint32_t name = image.U32(entry + 12);
    // A descriptor without a library name ends the table, as does running out of the mapped
    // sections, where U32 gives 0.
    if (name == 0)
      break;
    PeImportedLibrary library{image.Text(name), {}};
    for (std::uint32_t thunk = lookup; thunk != 0 && library.imports.size() < kMaxEntries;
         thunk += 4) {
      const std::uint32_t value = image.U32(thunk);
      if (value == 0)
        break;
      // With the top bit set, the low 16 bits are the ordinal: 0x80000012 is number 18. Otherwise
      // the value is the address of a two-byte hint followed by the name.
      if (value & kOrdinalFlag32) {
        library.imports.push_back({"", static_cast<std::uint16_t>(value & 0xFFFF)});
      } else {
        library.imports.push_back({image.Text(value + 2), std::nullopt});
      }
    }
    libraries.push_back(std::move(library));
  }
  return libraries;
}

std::vector<PeExport> ReadExports(const Image& image, std::uint32_t table) {
  std::vector<PeExport> exports;
  if (table == 0)
    return exports;
  const std::uint32_t base = image.U32(table + 16);
  const std::uint32_t functions = std::min<std::uint32_t>(image.U32(table + 20), kMaxEntries);
  const std::uint32_t names = std::min<std::uint32_t>(image.U32(table + 24), kMaxEntries);
  const std::uint32_t addresses = image.U32(table + 28);
  const std::uint32_t namePointers = image.U32(table + 32);
  const std::uint32_t nameOrdinals = image.U32(table + 36);
  std::vector<std::string> nameOf(functions);
  for (std::uint32_t i = 0; i < names; ++i) {
    // These are indexes into the address table, without the base: with base 1, index 2 is export
    // number 3.
    const std::uint32_t index = image.U16(nameOrdinals + 2 * i);
    if (index < functions)
      nameOf[index] = image.Text(image.U32(namePointers + 4 * i));
  }
  for (std::uint32_t i = 0; i < functions; ++i) {
    // A zero address is a gap in the numbering; it is skipped, and later slots keep their numbers.
    if (image.U32(addresses + 4 * i) != 0)
      exports.push_back({base + i, nameOf[i]});
  }
  return exports;
}

}  // namespace

std::optional<PeImage> ReadPeImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  const Bytes bytes{std::string(std::istreambuf_iterator<char>(in), {})};
  if (bytes.U16(0) != 0x5A4D)  // "MZ"
    return std::nullopt;
  const std::size_t pe = bytes.U32(0x3C);
  if (bytes.U32(pe) != 0x00004550)  // "PE\0\0"
    return std::nullopt;
  PeImage result;
  const std::size_t coff = pe + 4;
  result.machine = static_cast<std::uint16_t>(bytes.U16(coff));
  const std::uint32_t sectionCount = bytes.U16(coff + 2);
  const std::size_t optional = coff + 20;
  const std::uint32_t optionalSize = bytes.U16(coff + 16);
  result.characteristics = static_cast<std::uint16_t>(bytes.U16(coff + 18));
  result.optionalMagic = static_cast<std::uint16_t>(bytes.U16(optional));
  if (result.optionalMagic != 0x10B)  // only PE32 images are read further
    return result;
  const auto version = [&bytes](std::size_t at) {
    return std::pair<std::uint16_t, std::uint16_t>(static_cast<std::uint16_t>(bytes.U16(at)),
                                                   static_cast<std::uint16_t>(bytes.U16(at + 2)));
  };
  result.osVersion = version(optional + 40);
  result.subsystemVersion = version(optional + 48);

  std::vector<Section> sections;
  // The optional header has no fixed length, so the section table is found through the size stated
  // in the COFF header.
  const std::size_t sectionTable = optional + optionalSize;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::size_t s = sectionTable + 40 * i;
    // The file stores size before address, while Section takes address first, hence the crossed
    // offsets.
    sections.push_back({bytes.U32(s + 12), bytes.U32(s + 8), bytes.U32(s + 20), bytes.U32(s + 16)});
  }
  const Image image(bytes, std::move(sections));
  const std::size_t directories = optional + 96;  // PE32: the data directories begin here
  // Each directory entry is 8 bytes, an address and then a size; only the address is used.
  result.exports = ReadExports(image, bytes.U32(directories + 0 * 8));
  result.imports = ReadImports(image, bytes.U32(directories + 1 * 8));
  return result;
}

}  // namespace support
