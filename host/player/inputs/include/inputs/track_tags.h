// The texts a track carries, in UTF-8 while the program works with them.
#pragma once

#include <array>
#include <cstddef>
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

}  // namespace player
