// Tells whether two Ogg files hold the same pages apart from the stream serial. Each encode draws
// its own serial, and the serial is part of every page's checksum, so both fields are masked; any
// other byte that differs is a real difference in the encoded stream.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The fixed part of an Ogg page header. Its last byte, at offset 26, counts the entries of the
// segment table that follows.
constexpr std::size_t kFixedHeader = 27;
constexpr std::size_t kSerialAt = 14;
constexpr std::size_t kChecksumAt = 22;

struct Page {
  std::size_t offset;
  std::size_t size;
};

std::vector<std::uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error(std::string("cannot open ") + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Walks the file from page to page by the size each header gives, so the pages returned touch one
// another and cover every byte. An empty file gives an empty list, and stray bytes between pages
// throw.
std::vector<Page> SplitPages(const std::vector<std::uint8_t>& bytes, const char* path) {
  std::vector<Page> pages;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // The length test stands first, so the signature bytes and the count at offset 26 are read
    // only when a whole fixed header is left.
    if (bytes.size() - at < kFixedHeader || bytes[at] != 'O' || bytes[at + 1] != 'g' ||
        bytes[at + 2] != 'g' || bytes[at + 3] != 'S')
      throw std::runtime_error(std::string(path) + ": no Ogg page at byte " + std::to_string(at));
    const std::size_t segments = bytes[at + 26];
    if (bytes.size() - at < kFixedHeader + segments)
      throw std::runtime_error(std::string(path) + ": truncated page at byte " +
                               std::to_string(at));
    std::size_t size = kFixedHeader + segments;
    // Each table entry is a length from 0 to 255, and their sum is the page body. Two entries of
    // 255 and 10 give a page of 27 + 2 + 265 = 294 bytes.
    for (std::size_t i = 0; i < segments; ++i)
      size += bytes[at + kFixedHeader + i];
    if (bytes.size() - at < size)
      throw std::runtime_error(std::string(path) + ": truncated page at byte " +
                               std::to_string(at));
    pages.push_back({at, size});
    at += size;
  }
  return pages;
}

// Covers bytes 14 to 17 and 22 to 25 of a page. The sequence number between them is still
// compared.
bool Masked(std::size_t inPage) {
  return (inPage >= kSerialAt && inPage < kSerialAt + 4) ||
         (inPage >= kChecksumAt && inPage < kChecksumAt + 4);
}

// The field is little-endian. The top byte is widened to unsigned before its shift, so a value of
// 128 or more does not land in the sign bit of an int.
std::uint32_t SerialOf(const std::vector<std::uint8_t>& bytes, const Page& page) {
  const std::uint8_t* p = bytes.data() + page.offset + kSerialAt;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Returns an empty string when the files match, else where they first differ.
std::string Compare(const char* pathA, const char* pathB) {
  const auto a = ReadAll(pathA), b = ReadAll(pathB);
  const auto pagesA = SplitPages(a, pathA), pagesB = SplitPages(b, pathB);
  // Equal counts let the loop index both lists with one number.
  if (pagesA.size() != pagesB.size())
    return std::to_string(pagesA.size()) + " pages against " + std::to_string(pagesB.size());
  for (std::size_t n = 0; n < pagesA.size(); ++n) {
    const Page& pa = pagesA[n];
    const Page& pb = pagesB[n];
    if (pa.size != pb.size)
      return "page " + std::to_string(n) + " is " + std::to_string(pa.size) + " bytes against " +
             std::to_string(pb.size);
    // Masking would hide a change of serial within a file, so each page is first held against the
    // first page of its own file.
    if (SerialOf(a, pa) != SerialOf(a, pagesA[0]) || SerialOf(b, pb) != SerialOf(b, pagesB[0]))
      return "page " + std::to_string(n) + " belongs to a second stream";
    for (std::size_t i = 0; i < pa.size; ++i)
      if (!Masked(i) && a[pa.offset + i] != b[pb.offset + i])
        return "page " + std::to_string(n) + " differs at byte " + std::to_string(i);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // The exit status is 0 for a match, 1 for a difference and 2 for wrong usage or an unreadable
  // file.
  if (argc != 3) {
    std::fprintf(stderr, "usage: rorovidu_ogg_compare A.ogg B.ogg\n");
    return 2;
  }
  try {
    const std::string difference = Compare(argv[1], argv[2]);
    if (difference.empty())
      return 0;
    std::printf("%s and %s differ: %s\n", argv[1], argv[2], difference.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rorovidu_ogg_compare: %s\n", e.what());
    return 2;
  }
}
