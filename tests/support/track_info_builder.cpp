/*
 * Lays seven NUL-terminated texts behind a fixed-size header area, then copies the finished head
 * over the front. The record keeps the bytes in 32-bit words so they can be read as a
 * VSSTrackInfo.
 */
#include "support/track_info_builder.h"

#include <cstring>

#include "vss/fourcc.h"

namespace support {

// Rounds up to whole words and adds a zero one: 5 bytes take 3 words, while byteSize_ stays 5.
TrackInfoRecord::TrackInfoRecord(std::vector<std::uint8_t> bytes)
    : words_((bytes.size() + 3) / 4 + 1, 0), byteSize_(bytes.size()) {
  std::memcpy(words_.data(), bytes.data(), bytes.size());
}

TrackInfoBuilder::TrackInfoBuilder() : fourCC_(kFourCC_VAFC) {}

TrackInfoRecord TrackInfoBuilder::build() const {
  std::vector<std::uint8_t> bytes(kTrackInfoTextArea, 0);
  std::uint32_t offsets[7];
  const std::string* texts[7] = {&artist_, &title_, &album_, &date_, &track_, &genre_, &comment_};
  for (int i = 0; i < 7; ++i) {
    // Counted from the start of the text area, not the record: after artist "AB" at 0, the title
    // is at 3.
    offsets[i] = static_cast<std::uint32_t>(bytes.size() - kTrackInfoTextArea);
    bytes.insert(bytes.end(), texts[i]->begin(), texts[i]->end());
    bytes.push_back(0);
  }
  VSSTrackInfo head{};
  head.FourCC = fourCC_;
  head.Size = sizeOverride_.value_or(static_cast<std::uint32_t>(bytes.size()));
  head.ArtistOffset = offsets[0];
  head.TitleOffset = offsets[1];
  head.AlbumOffset = offsets[2];
  head.DateOffset = offsets[3];
  head.TrackNumberOffset = offsets[4];
  head.GenreOffset = offsets[5];
  head.CommentOffset = offsets[6];
  std::memcpy(bytes.data(), &head, sizeof(head));
  return TrackInfoRecord(std::move(bytes));
}

}  // namespace support
