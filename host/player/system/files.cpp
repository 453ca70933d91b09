#include <algorithm>
#include <vector>

#include "system/files.h"

namespace player {

std::uint64_t File::Skip(std::uint64_t length) {
  if (IsRegular()) {
    std::uint64_t here = Seek(0, SeekOrigin::Current);
    std::uint64_t size = Size().value_or(here);
    std::uint64_t step = size > here ? std::min(length, size - here) : 0;
    Seek(static_cast<std::int64_t>(step), SeekOrigin::Current);
    return step;
  }
  std::vector<unsigned char> scratch(64 * 1024);
  std::uint64_t done = 0;
  while (done < length) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(scratch.size(), length - done));
    std::size_t got = Read(scratch.data(), want);
    done += got;
    if (got < want)
      break;
  }
  return done;
}

}  // namespace player
