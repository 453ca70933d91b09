// The audio pages of an Ogg Vorbis file, for holding one encoder's output against another's.
#pragma once

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace playertest {

// The pages after the three header packets, with the serial and the checksum (which covers the
// serial) zeroed: two encoders pick their serials at random, nothing else may differ.
inline std::vector<std::vector<std::uint8_t>> AudioPages(const std::vector<std::uint8_t>& file) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
  std::memcpy(buffer, file.data(), file.size());
  ogg_sync_wrote(&sync, static_cast<long>(file.size()));
  std::vector<std::vector<std::uint8_t>> pages;
  int packetsEnded = 0;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    if (packetsEnded >= 3) {
      std::vector<std::uint8_t> bytes(page.header, page.header + page.header_len);
      bytes.insert(bytes.end(), page.body, page.body + page.body_len);
      std::fill(bytes.begin() + 14, bytes.begin() + 18, 0);
      std::fill(bytes.begin() + 22, bytes.begin() + 26, 0);
      pages.push_back(std::move(bytes));
    }
    packetsEnded += ogg_page_packets(&page);
  }
  ogg_sync_clear(&sync);
  return pages;
}

}  // namespace playertest
