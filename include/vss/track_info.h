// The read-only track information record: a 36-byte head of offsets, then the text area.
// Text k starts at byte 36 + its offset and runs to a NUL, in the host's ANSI code page.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct VSSTrackInfo {
  uint32_t FourCC;  // "VAFC"
  uint32_t Size;    // whole record in bytes, at least 37
  uint32_t ArtistOffset;
  uint32_t TitleOffset;
  uint32_t AlbumOffset;
  uint32_t DateOffset;
  uint32_t TrackNumberOffset;
  uint32_t GenreOffset;
  uint32_t CommentOffset;
};

inline constexpr size_t kTrackInfoTextArea = 36;
inline constexpr uint32_t kTrackInfoMinSize = 37;

static_assert(sizeof(VSSTrackInfo) == kTrackInfoTextArea);
static_assert(offsetof(VSSTrackInfo, ArtistOffset) == 8);
static_assert(offsetof(VSSTrackInfo, TitleOffset) == 12);
static_assert(offsetof(VSSTrackInfo, AlbumOffset) == 16);
static_assert(offsetof(VSSTrackInfo, DateOffset) == 20);
static_assert(offsetof(VSSTrackInfo, TrackNumberOffset) == 24);
static_assert(offsetof(VSSTrackInfo, GenreOffset) == 28);
static_assert(offsetof(VSSTrackInfo, CommentOffset) == 32);
