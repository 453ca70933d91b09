// An INI text in memory, read line by line without keeping the lines: every question about the
// text is one pass over it, so junk of any size costs time in proportion and no memory beyond
// the text itself.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

enum class IniLineKind { Blank, Comment, Section, Key, Other };

struct IniLine {
  IniLineKind kind = IniLineKind::Blank;
  std::size_t begin = 0;
  std::size_t end = 0;  // past the line end
  bool hasLineEnd = false;
  std::string_view name;  // section or key name, blanks trimmed
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;  // the key's value, blanks trimmed, quotes kept
};

class IniLineReader {
 public:
  explicit IniLineReader(std::string_view text) : text_(text) {}
  bool Next(IniLine& line);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Only the first section of a name counts, and in it only the first key of a name; later
// duplicates are kept in the text but never read or written.
struct IniLookup {
  bool sectionFound = false;
  std::size_t sectionBegin = 0;
  std::size_t sectionEnd = 0;  // where the next section header begins
  std::size_t appendAt = 0;    // past the section's last key line, or its header
  bool appendNeedsLineEnd = false;
  std::optional<IniLine> key;
};

IniLookup FindIniKey(std::string_view text, std::string_view section, std::string_view key);

// The value as a reader sees it: one pair of matching quotes around it removed.
std::string_view IniValue(std::string_view text, const IniLine& keyLine);
std::optional<std::string_view> LookUpIniValue(std::string_view text, std::string_view section,
                                               std::string_view key);

// The text's own line end, taken from its first line; a text without one gets CRLF.
std::string_view LineEndOf(std::string_view text);

std::string IniSetValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);
// Both answer nothing when there is nothing to remove.
std::optional<std::string> IniDeleteKey(std::string_view text, std::string_view section,
                                        std::string_view key);
std::optional<std::string> IniDeleteSection(std::string_view text, std::string_view section);

// Visits names in file order, skipping empty ones, until the visitor answers false.
using IniNameVisitor = std::function<bool(std::string_view name)>;
void ForEachIniSection(std::string_view text, const IniNameVisitor& visit);
void ForEachIniKey(std::string_view text, std::string_view section, const IniNameVisitor& visit);

}  // namespace platform
