/*
 * Reads until a Read answers 0, with the reported size only as a first guess, so a file of unknown
 * size or one that grows is still read whole.
 */
#include "formats/whole_file.h"

#include "system/files.h"

namespace player {

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  File file = File::OpenForReading(path);
  std::vector<std::uint8_t> bytes;
  std::size_t used = 0;
  // The extra byte keeps the buffer from being empty, and lets a 100-byte file meet its end in the
  // one byte left, without doubling.
  bytes.resize(file.Size().value_or(0) + 1);
  while (true) {
    if (used == bytes.size())
      bytes.resize(bytes.size() * 2);
    std::size_t got = file.Read(bytes.data() + used, bytes.size() - used);
    used += got;
    if (got == 0)
      break;
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace player
