/*
 * Answers profile lookups by reading the file afresh each time, so nothing is cached here between
 * calls. A null section or key turns a string lookup into a listing of names, which CopyNames
 * writes into the caller's buffer one by one; a single value or the default goes through CopyCut.
 * Integer lookups share the reading and searching, then parse the text. Both copying helpers need
 * a size of at least 1, which GetPrivateProfileStringA ensures first.
 */
#include "platform/win_profile.h"

#if !defined(_WIN32)

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "ini_document.h"
#include "profile_file.h"

using platform::ProfileFile;

namespace {

std::string ReadText(LPCSTR fileName) {
  // The file's state is dropped here: callers work from the text alone, and a lookup that finds
  // nothing falls back to its default.
  ProfileFile file = platform::ReadProfileFile(fileName != nullptr ? fileName : "");
  return std::move(file.text);
}

DWORD CopyCut(std::string_view text, LPSTR buffer, DWORD size) {
  // Room is kept for the NUL: 5 bytes into a size of 4 copy 3 and return 3. A size of 0 would wrap
  // in size - 1.
  const std::size_t count = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<DWORD>(count);
}

// The list form's answer when it does not fit: the last name cut, two NULs at the end and
// size - 2 as the count, as the system's own functions answer. A name that fills the room
// exactly leaves none for the next one, which is then cut to nothing.
DWORD CopyNames(LPSTR buffer, DWORD size,
                const std::function<void(const platform::IniNameVisitor&)>& forEach) {
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  char* out = buffer;
  std::size_t room = size - 1;
  bool cut = false;
  forEach([&](std::string_view name) {
    // With size 6, room is 5: "abcdef" is cut to "abcd", NULs land at 4 and 5, and the count is 4.
    if (name.size() + 1 > room) {
      if (room > 0) {
        std::memcpy(out, name.data(), room - 1);
        out[room - 1] = '\0';
        out += room;
      }
      cut = true;
      return false;
    }
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '\0';
    out += name.size() + 1;
    room -= name.size() + 1;
    return true;
  });
  *out = '\0';
  return cut ? size - 2 : static_cast<DWORD>(out - buffer);
}

std::string_view DefaultText(LPCSTR defaultText) {
  std::string_view text = defaultText != nullptr ? defaultText : "";
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

bool IsIntBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads blanks, one sign, then digits up to the first other character: "12abc" gives 12, "abc"
// gives 0, and "-1" gives 4294967295.
UINT ParseInt(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsIntBlank(text[at]))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+'))
    negative = text[at++] == '-';
  // Wraps like the system's parser rather than failing: a settings value never comes near.
  std::uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10u + static_cast<std::uint32_t>(text[at] - '0');
  }
  return negative ? 0u - value : value;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
  using namespace platform;
  if (buffer == nullptr || size == 0)
    return 0;
  const std::string text = ReadText(fileName);
  if (section == nullptr) {
    return CopyNames(buffer, size,
                     [&](const IniNameVisitor& visit) { ForEachIniSection(text, visit); });
  }
  if (key == nullptr) {
    return CopyNames(buffer, size,
                     [&](const IniNameVisitor& visit) { ForEachIniKey(text, section, visit); });
  }
  const auto value = LookUpIniValue(text, section, key);
  return CopyCut(value ? *value : DefaultText(defaultText), buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  const UINT fallback = static_cast<UINT>(defaultValue);
  if (section == nullptr || key == nullptr)
    return fallback;
  const std::string text = ReadText(fileName);
  const auto value = platform::LookUpIniValue(text, section, key);
  // Only a missing or empty value yields the default; text without leading digits parses as 0.
  if (!value || value->empty())
    return fallback;
  return ParseInt(*value);
}

#endif
