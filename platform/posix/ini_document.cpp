/*
 * Parses INI text in place and builds edited copies of it. IniLineReader cuts the text into lines
 * and Classify gives each its kind, name and value offsets; FindIniKey runs that reader over the
 * text and records where a section and key lie. The set and delete functions splice around those
 * offsets, so bytes outside the edit, comments and mixed line ends included, come through
 * unchanged. Names and values handed out are views into the caller's text, which must outlive
 * them.
 */
#include "ini_document.h"

#include <algorithm>

namespace platform {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Narrows the range in place; an all-blank range collapses to begin == end.
void TrimBlanks(std::string_view text, std::size_t& begin, std::size_t& end) {
  while (begin < end && IsBlank(text[begin]))
    ++begin;
  while (end > begin && IsBlank(text[end - 1]))
    --end;
}

std::string_view Slice(std::string_view text, std::size_t begin, std::size_t end) {
  return text.substr(begin, end - begin);
}

// Fills only the fields its kind needs, so `line` must arrive freshly reset. Offsets stored in it
// count from the start of the whole text, not of the line.
void Classify(std::string_view text, std::size_t begin, std::size_t contentEnd, IniLine& line) {
  std::size_t start = begin;
  std::size_t stop = contentEnd;
  TrimBlanks(text, start, stop);
  if (start == stop) {
    line.kind = IniLineKind::Blank;
    return;
  }
  if (text[start] == ';') {
    line.kind = IniLineKind::Comment;
    return;
  }
  const std::string_view content = Slice(text, start, stop);
  if (content.front() == '[') {
    // The last bracket closes the name, so a name may itself hold a ']'.
    const std::size_t close = content.rfind(']');
    // A header without its closing bracket becomes Other, so it does not end the section above it.
    if (close == 0 || close == std::string_view::npos) {
      line.kind = IniLineKind::Other;
      return;
    }
    std::size_t nameBegin = start + 1;
    std::size_t nameEnd = start + close;
    TrimBlanks(text, nameBegin, nameEnd);
    line.kind = IniLineKind::Section;
    line.name = Slice(text, nameBegin, nameEnd);
    return;
  }
  // The first '=' splits the line: "a=b=c" is key "a" with value "b=c", and "=x" is a key with an
  // empty name.
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) {
    line.kind = IniLineKind::Other;
    return;
  }
  std::size_t nameBegin = start;
  std::size_t nameEnd = start + equals;
  TrimBlanks(text, nameBegin, nameEnd);
  // `equals` counts from `start`. In "  k = v " start is 2 and equals is 2, so the value begins at
  // 5, trimmed to 6, and ends at 7. An empty value leaves both offsets just after the '='.
  std::size_t valueBegin = start + equals + 1;
  std::size_t valueEnd = stop;
  TrimBlanks(text, valueBegin, valueEnd);
  line.kind = IniLineKind::Key;
  line.name = Slice(text, nameBegin, nameEnd);
  line.valueBegin = valueBegin;
  line.valueEnd = valueEnd;
}

}  // namespace

// The size test comes first because std::equal reads as many bytes of `b` as `a` has.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

bool IniLineReader::Next(IniLine& line) {
  if (pos_ >= text_.size())
    return false;
  // Clears the previous line's name and value offsets, which Classify would otherwise leave
  // standing.
  line = IniLine{};
  line.begin = pos_;
  std::size_t stop = text_.find_first_of("\r\n", pos_);
  if (stop == std::string_view::npos)
    stop = text_.size();
  line.end = stop;
  if (stop < text_.size()) {
    line.hasLineEnd = true;
    // CR LF counts as one line end; a lone CR or LF also ends a line.
    const bool crlf = text_[stop] == '\r' && stop + 1 < text_.size() && text_[stop + 1] == '\n';
    line.end += crlf ? 2 : 1;
  }
  // Whatever follows a NUL on its line is never read: a C string reader would stop there too.
  std::size_t contentEnd = Slice(text_, pos_, stop).find('\0');
  // Only classification stops at the NUL; line.end still covers the bytes after it, so deleting
  // the line removes them too.
  contentEnd = contentEnd == std::string_view::npos ? stop : pos_ + contentEnd;
  Classify(text_, pos_, contentEnd, line);
  pos_ = line.end;
  return true;
}

IniLookup FindIniKey(std::string_view text, std::string_view section, std::string_view key) {
  IniLookup found;
  IniLineReader reader(text);
  IniLine line;
  bool inside = false;
  while (reader.Next(line)) {
    if (line.kind == IniLineKind::Section) {
      // The next header closes the section even when it repeats the same name.
      if (inside) {
        found.sectionEnd = line.begin;
        return found;
      }
      if (!found.sectionFound && EqualIgnoringAsciiCase(line.name, section)) {
        inside = true;
        found.sectionFound = true;
        found.sectionBegin = line.begin;
        // Until a key turns up, a new one would go right below the header.
        found.appendAt = line.end;
        found.appendNeedsLineEnd = !line.hasLineEnd;
      }
    } else if (inside && line.kind == IniLineKind::Key) {
      // Moves on key lines only, so a new key lands before trailing blanks and comments. In
      // "[a]\nx=1\n\n[b]\n" appendAt is 8 while sectionEnd is 9.
      found.appendAt = line.end;
      found.appendNeedsLineEnd = !line.hasLineEnd;
      // The scan goes on after a match, since appendAt and sectionEnd are still to be settled.
      if (!found.key && EqualIgnoringAsciiCase(line.name, key))
        found.key = line;
    }
  }
  if (inside)
    found.sectionEnd = text.size();
  return found;
}

std::string_view IniValue(std::string_view text, const IniLine& keyLine) {
  std::string_view value = Slice(text, keyLine.valueBegin, keyLine.valueEnd);
  // The size test keeps a value that is a single quote character from counting as its own pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<std::string_view> LookUpIniValue(std::string_view text, std::string_view section,
                                               std::string_view key) {
  const IniLookup found = FindIniKey(text, section, key);
  if (!found.key)
    return std::nullopt;
  return IniValue(text, *found.key);
}

std::string_view LineEndOf(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos)
    return "\r\n";
  if (text[at] == '\n')
    return "\n";
  return (at + 1 < text.size() && text[at + 1] == '\n') ? "\r\n" : "\r";
}

// An existing key has just its value range replaced, old quotes included, while blanks around the
// '=' stay. Otherwise a line is added to the section, or a new section is added at the end of the
// text.
std::string IniSetValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  const IniLookup found = FindIniKey(text, section, key);
  std::string result;
  if (found.key) {
    result.reserve(text.size() + value.size());
    result.append(text.substr(0, found.key->valueBegin));
    result.append(value);
    result.append(text.substr(found.key->valueEnd));
    return result;
  }
  const std::string_view lineEnd = LineEndOf(text);
  std::string entry;
  std::size_t at = text.size();
  bool needsLineEnd = !text.empty() && text.back() != '\n' && text.back() != '\r';
  if (found.sectionFound) {
    at = found.appendAt;
    needsLineEnd = found.appendNeedsLineEnd;
  }
  // Without this the entry would run on from an unfinished last line: setting y to 2 in "[a]\nx=1"
  // gives "[a]\nx=1\ny=2\n".
  if (needsLineEnd)
    entry.append(lineEnd);
  if (!found.sectionFound)
    entry.append("[").append(section).append("]").append(lineEnd);
  entry.append(key).append("=").append(value).append(lineEnd);
  result.reserve(text.size() + entry.size());
  result.append(text.substr(0, at)).append(entry).append(text.substr(at));
  return result;
}

// Removes the whole line with its line end. If the section holds a later duplicate of the key,
// that one is found from then on.
std::optional<std::string> IniDeleteKey(std::string_view text, std::string_view section,
                                        std::string_view key) {
  const IniLookup found = FindIniKey(text, section, key);
  if (!found.key)
    return std::nullopt;
  std::string result(text.substr(0, found.key->begin));
  result.append(text.substr(found.key->end));
  return result;
}

std::optional<std::string> IniDeleteSection(std::string_view text, std::string_view section) {
  // Only the section bounds are used here, so the empty key does not matter.
  const IniLookup found = FindIniKey(text, section, {});
  if (!found.sectionFound)
    return std::nullopt;
  std::string result(text.substr(0, found.sectionBegin));
  result.append(text.substr(found.sectionEnd));
  return result;
}

// A section name that occurs twice is visited twice.
void ForEachIniSection(std::string_view text, const IniNameVisitor& visit) {
  IniLineReader reader(text);
  IniLine line;
  while (reader.Next(line)) {
    if (line.kind == IniLineKind::Section && !line.name.empty() && !visit(line.name))
      return;
  }
}

void ForEachIniKey(std::string_view text, std::string_view section, const IniNameVisitor& visit) {
  IniLineReader reader(text);
  IniLine line;
  bool inside = false;
  while (reader.Next(line)) {
    if (line.kind == IniLineKind::Section) {
      // Stops at the header after the first matching section, as FindIniKey does, so both see the
      // same keys.
      if (inside)
        return;
      inside = EqualIgnoringAsciiCase(line.name, section);
    } else if (inside && line.kind == IniLineKind::Key && !line.name.empty() && !visit(line.name)) {
      return;
    }
  }
}

}  // namespace platform
