/*
 * Turns the host's track record into Vorbis user comments. BuildVorbisComment walks a table that
 * pairs each tag name with an offset field, fetches the text through TrackText and passes it
 * through UTF-16 to UTF-8, since the ANSI code page has no direct route.
 */
#include "vorbis_comment.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win_text.h"
#include "track_texts.h"
#include "vss/core.h"

namespace rorovidu {
namespace {

constexpr const char* kEncodedBy = "Ogg Vorbis aoTuV Encoder for Sound Player Verinde";

struct CommentField {
  const char* name;
  std::uint32_t VSSTrackInfo::*offset;
};

// The comment's own order, deliberately not the record's field order.
constexpr std::array<CommentField, 7> kCommentFields{{
    {"title", &VSSTrackInfo::TitleOffset},
    {"artist", &VSSTrackInfo::ArtistOffset},
    {"date", &VSSTrackInfo::DateOffset},
    {"album", &VSSTrackInfo::AlbumOffset},
    {"tracknumber", &VSSTrackInfo::TrackNumberOffset},
    {"genre", &VSSTrackInfo::GenreOffset},
    {"comment", &VSSTrackInfo::CommentOffset},
}};

// Both buffers are zero-filled, so even a converter that writes less than it promised leaves a
// NUL-terminated text behind.
std::optional<std::vector<char>> AnsiToUtf8(std::string_view text) {
  // A length of -1 makes the call read up to the NUL, which TrackText guarantees for a non-empty
  // view, and count it: "Abc" needs 4 units.
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), -1, nullptr, 0);
  if (units <= 0)
    return std::nullopt;
  std::vector<VssWChar> wide(static_cast<std::size_t>(units));
  if (MultiByteToWideChar(CP_ACP, 0, text.data(), -1, wide.data(), units) == 0) {
    return std::nullopt;
  }
  const int bytes = CoreWideToUtf8(nullptr, 0, wide.data(), -1);
  if (bytes <= 0)
    return std::nullopt;
  std::vector<char> utf8(static_cast<std::size_t>(bytes));
  if (CoreWideToUtf8(utf8.data(), bytes, wide.data(), -1) == 0)
    return std::nullopt;
  return utf8;
}

}  // namespace

void BuildVorbisComment(vorbis_comment* comment, const VSSTrackInfo* info) {
  vorbis_comment_init(comment);
  // Leaves before the loop, which reads the offsets through info.
  if (info == nullptr)
    return;
  vorbis_comment_add_tag(comment, "encoded by", kEncodedBy);
  for (const CommentField& field : kCommentFields) {
    const std::string_view text = TrackText(info, info->*field.offset);
    if (text.empty())
      continue;
    if (const auto utf8 = AnsiToUtf8(text)) {
      // The library copies name and value, so the buffer may die at the end of this block.
      vorbis_comment_add_tag(comment, field.name, utf8->data());
    }
  }
}

}  // namespace rorovidu
