/*
 * Converts UTF-16 to UTF-8 in two passes over the same code point walk: the first adds up the
 * encoded lengths, the second writes. Since both passes see the same code points, a buffer that
 * holds the counted length cannot be overrun.
 */
#include <climits>
#include <cstdint>

#include "vss/core.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Walks UTF-16 code points, joining surrogate pairs; a surrogate without its partner becomes
// U+FFFD so that the output is always valid UTF-8.
template <typename Sink>
void ForEachCodePoint(const VssWChar* text, std::int64_t units, Sink&& sink) {
  for (std::int64_t i = 0; i < units; ++i) {
    char32_t unit = static_cast<std::uint16_t>(text[i]);
    if (IsHighSurrogate(unit) && i + 1 < units &&
        IsLowSurrogate(static_cast<std::uint16_t>(text[i + 1]))) {
      // The increment consumes the low half, so the loop does not meet it again as a lone
      // surrogate.
      char32_t low = static_cast<std::uint16_t>(text[++i]);
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      sink(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      sink(kReplacement);
    } else {
      sink(unit);
    }
  }
}

int EncodedLength(char32_t codePoint) {
  if (codePoint < 0x80)
    return 1;
  if (codePoint < 0x800)
    return 2;
  if (codePoint < 0x10000)
    return 3;
  return 4;
}

// Writes EncodedLength bytes and returns the position after them. U+20AC takes three: E2 82 AC.
char* Encode(char32_t codePoint, char* out) {
  switch (EncodedLength(codePoint)) {
    case 1:
      *out++ = static_cast<char>(codePoint);
      break;
    case 2:
      *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
      *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
      break;
    case 3:
      *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
      *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
      break;
    default:
      *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
      *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
      break;
  }
  return out;
}

}  // namespace

// Returns the byte count, or 0 for bad arguments, a short buffer or an empty text. A length of -1
// means the text ends at its zero unit; a null dest with destSize 0 only asks for the size.
extern "C" int CoreWideToUtf8(char* dest, int destSize, const VssWChar* text, int length) {
  if (text == nullptr || length < -1 || destSize < 0)
    return 0;
  std::int64_t units = length;
  if (length == -1) {
    units = 0;
    while (text[units] != 0)
      ++units;
    ++units;  // the terminator is converted and counted like any other unit
  }

  // Counted in 64 bits because a unit can become three bytes, which may exceed an int.
  std::int64_t needed = 0;
  ForEachCodePoint(text, units, [&needed](char32_t cp) { needed += EncodedLength(cp); });
  if (needed > INT_MAX)
    return 0;
  if (dest == nullptr)
    return destSize == 0 ? static_cast<int>(needed) : 0;
  // A text that does not fit is not written at all rather than cut inside a character.
  if (needed > destSize)
    return 0;

  char* out = dest;
  ForEachCodePoint(text, units, [&out](char32_t cp) { out = Encode(cp, out); });
  return static_cast<int>(needed);
}
