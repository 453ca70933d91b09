/*
 * Builds output names by replacing the '%' codes of a pattern with cleaned texts.
 * NamePatternProblem is meant to run first, since FormatName reports no errors itself. Both
 * consume the character after a '%' along with it, so "%%a" reads as a percent sign and a plain
 * "a". Only the inserted texts are cleaned; separators written in the pattern itself survive and
 * can put the name in a folder.
 */
#include "outputs/name_format.h"

namespace player {
namespace {

// The "(none)" of an absent text skips the cleaning, while a text given as empty stays empty.
std::string Cleaned(const std::optional<std::string>& text, std::string_view remove,
                    std::string_view replace) {
  if (!text)
    return "(none)";
  std::string cleaned;
  for (char c : *text) {
    // With remove "/:" and replace "-", "a/b:c" becomes "a-bc".
    const std::size_t at = remove.find(c);
    if (at == std::string_view::npos)
      cleaned += c;
    else if (at < replace.size())
      cleaned += replace[at];
  }
  return cleaned;
}

}  // namespace

std::optional<std::string> NamePatternProblem(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%')
      continue;
    // A '%' that ends the pattern yields the zero character, which is reported as a bare '%'.
    const char key = i + 1 < pattern.size() ? pattern[++i] : '\0';
    if (std::string_view("%atlndg").find(key) == std::string_view::npos || key == '\0') {
      // oggenc warns and drops it; a name nobody meant is worse than a word before starting.
      return "'%" + std::string(key == '\0' ? "" : std::string(1, key)) +
             "' stands for nothing; use %a %t %l %n %d %g, or %% for '%'";
    }
  }
  return std::nullopt;
}

std::string FormatName(std::string_view pattern, const NameTexts& texts, std::string_view remove,
                       std::string_view replace) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    const char key = i + 1 < pattern.size() ? pattern[++i] : '\0';
    // Stays null only in the cases that continue the outer loop, so the dereference below has a
    // text.
    const std::optional<std::string>* text = nullptr;
    switch (key) {
      case '%':
        name += '%';
        continue;
      case 'a':
        text = &texts.artist;
        break;
      case 't':
        text = &texts.title;
        break;
      case 'l':
        text = &texts.album;
        break;
      case 'n':
        text = &texts.track;
        break;
      case 'd':
        text = &texts.date;
        break;
      case 'g':
        text = &texts.genre;
        break;
      default:
        // Refused before by NamePatternProblem; kept as written should one come this far.
        name += '%';
        if (key != '\0')
          name += key;
        continue;
    }
    name += Cleaned(*text, remove, replace);
  }
  return name;
}

}  // namespace player
