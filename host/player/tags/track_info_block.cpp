/*
 * Packs a track's seven texts into one contiguous record, a 36-byte head followed by the
 * NUL-terminated texts. The constructor patches offsets into the head while it appends, then
 * copies the bytes into 32-bit words. Texts are copied unconverted, so they must already be in the
 * record's code page.
 */
#include "tags/track_info_block.h"

#include <cstring>
#include <string_view>

#include "vss/fourcc.h"

namespace player {
namespace {

// The record's own field order, which differs from the order the program lists tags in.
constexpr TagField kRecordOrder[kTagFieldCount] = {
    TagField::Artist,      TagField::Title, TagField::Album,  TagField::Date,
    TagField::TrackNumber, TagField::Genre, TagField::Comment};

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

TrackInfoBlock::TrackInfoBlock(const TrackTags& texts) {
  std::vector<std::uint8_t> bytes(kTrackInfoTextArea, 0);
  PutWord(bytes, 0, kFourCC_VAFC);
  for (std::size_t i = 0; i < kTagFieldCount; ++i) {
    std::string_view text = texts[kRecordOrder[i]];
    text = text.substr(0, text.find('\0'));
    // Taken before the append: if the first two texts are "AB" and "C", their offsets are 0 and 3.
    PutWord(bytes, 8 + 4 * i, static_cast<std::uint32_t>(bytes.size() - kTrackInfoTextArea));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  size_ = bytes.size();
  PutWord(bytes, 4, static_cast<std::uint32_t>(size_));
  // Rounds up to whole words: seven empty texts make 43 bytes, held in 11 words, while size_ stays
  // 43.
  words_.assign((size_ + 3) / 4, 0);
  std::memcpy(words_.data(), bytes.data(), size_);
}

}  // namespace player
