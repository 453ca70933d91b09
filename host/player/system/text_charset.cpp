/*
 * Checks for UTF-8 and turns 8-bit text into it. The decoder goes from the strictest reading to
 * the loosest: valid UTF-8 is kept, then the set it holds and the ANSI set are tried, and the
 * first that reads the whole text wins.
 */
#include <algorithm>
#include <cstdint>

#include "system/text_charset.h"

namespace player {

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    std::uint32_t minimum;
    std::uint32_t code;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, minimum = 0x10000, code = lead & 0x07;
    } else {
      return false;
    }
    // A sequence needs all its bytes: a lone C3 at the end has extra 1 and is refused here, before
    // the loop could read past the text.
    if (i + extra >= text.size())
      return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  // A byte gives two at most: E9 becomes C3 A9.
  out.reserve(text.size() * 2);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

std::string EightBitDecoder::Decode(const std::string& fieldName, std::string_view bytes) {
  if (IsValidUtf8(bytes))
    return std::string(bytes);
  for (const std::string& set : {charset_, AnsiCharset()}) {
    // UTF-8 has already failed above, so trying it again would gain nothing.
    if (set.empty() || set == "UTF-8")
      continue;
    if (std::optional<std::string> text = CharsetToUtf8Whole(bytes, set))
      return *text;
  }
  // Bytes that no set reads go back unchanged, and the field is noted once however often it
  // recurs.
  if (std::find(undecoded_.begin(), undecoded_.end(), fieldName) == undecoded_.end())
    undecoded_.push_back(fieldName);
  return std::string(bytes);
}

}  // namespace player
