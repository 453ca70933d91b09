// Output names made from a pattern, as oggenc's -n makes them: %a, %t, %l, %n, %d and %g stand
// for the artist, title, album, track number, date and genre given on the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace player {

struct NameTexts {
  std::optional<std::string> artist, title, album, track, date, genre;
};

// The characters taken out of each text before it goes into a name: a separator would make a
// folder of part of it.
#ifdef _WIN32
inline constexpr const char* kDefaultNameRemove = "\"\\/:<>|?*";
#else
inline constexpr const char* kDefaultNameRemove = "/";
#endif

// A text that was not given reads "(none)", as in oggenc. Each character of `remove` in a text
// becomes the character at the same place in `replace`, or goes when `replace` is shorter; "%%"
// is one "%".
// Why the pattern cannot make names (a '%' before another character); nothing when it can.
std::optional<std::string> NamePatternProblem(std::string_view pattern);

std::string FormatName(std::string_view pattern, const NameTexts& texts, std::string_view remove,
                       std::string_view replace);

}  // namespace player
