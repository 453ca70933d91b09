// The read-only track information record: a 36-byte head of offsets, then the text area.
// Text k starts at byte 36 + its offset and runs to a NUL, in the host's ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>

struct VSSTrackInfo {
  std::uint32_t FourCC;  // "VAFC"
  std::uint32_t Size;    // whole record in bytes, at least 37
  std::uint32_t ArtistOffset;
  std::uint32_t TitleOffset;
  std::uint32_t AlbumOffset;
  std::uint32_t DateOffset;
  std::uint32_t TrackNumberOffset;
  std::uint32_t GenreOffset;
  std::uint32_t CommentOffset;
};

inline constexpr std::size_t kTrackInfoTextArea = 36;
inline constexpr std::uint32_t kTrackInfoMinSize = 37;

static_assert(sizeof(VSSTrackInfo) == kTrackInfoTextArea);
static_assert(offsetof(VSSTrackInfo, ArtistOffset) == 8);
static_assert(offsetof(VSSTrackInfo, TitleOffset) == 12);
static_assert(offsetof(VSSTrackInfo, AlbumOffset) == 16);
static_assert(offsetof(VSSTrackInfo, DateOffset) == 20);
static_assert(offsetof(VSSTrackInfo, TrackNumberOffset) == 24);
static_assert(offsetof(VSSTrackInfo, GenreOffset) == 28);
static_assert(offsetof(VSSTrackInfo, CommentOffset) == 32);
