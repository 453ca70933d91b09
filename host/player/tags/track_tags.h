// The texts a track carries, in UTF-8 while the program works with them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace player {

enum class TagField { Title, Artist, Album, Date, TrackNumber, Genre, Comment };
inline constexpr std::size_t kTagFieldCount = 7;

struct TrackTags {
  std::array<std::string, kTagFieldCount> texts;

  std::string& operator[](TagField field) { return texts[static_cast<std::size_t>(field)]; }
  const std::string& operator[](TagField field) const {
    return texts[static_cast<std::size_t>(field)];
  }
  bool empty() const;
};

// Texts given on the command line; an empty text given there blanks the input file's own.
struct TagOverrides {
  std::array<std::optional<std::string>, kTagFieldCount> texts;

  std::optional<std::string>& operator[](TagField field) {
    return texts[static_cast<std::size_t>(field)];
  }
};

TrackTags ApplyOverrides(TrackTags tags, const TagOverrides& overrides);

}  // namespace player
