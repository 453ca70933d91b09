#if !defined(_WIN32)
#include "platform/win_text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "code_page.h"

namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';
// Code page 932's own default character, which Windows puts where a byte does not convert.
constexpr char16_t kCp932DefaultCharacter = u'\u30FB';

struct ByteRange {
  unsigned char low, high;
};

// How many bytes from `p` form the longest start of a UTF-8 sequence that could still have been
// well formed: Unicode's "maximal subpart", which becomes one U+FFFD (at least the one byte).
std::size_t MaximalSubpart(const unsigned char* p, std::size_t left) {
  constexpr ByteRange kTail{0x80, 0xBF};
  ByteRange second = kTail;
  std::size_t length = 0;
  const unsigned char lead = p[0];
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    second = lead == 0xE0 ? ByteRange{0xA0, 0xBF} : lead == 0xED ? ByteRange{0x80, 0x9F} : kTail;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    second = lead == 0xF0 ? ByteRange{0x90, 0xBF} : lead == 0xF4 ? ByteRange{0x80, 0x8F} : kTail;
  } else {
    return 1;
  }
  std::size_t count = 1;
  while (count < length && count < left) {
    const ByteRange range = count == 1 ? second : kTail;
    if (p[count] < range.low || p[count] > range.high)
      break;
    ++count;
  }
  return count;
}

// What stands for bytes that do not convert, and how many of them it stands for.
struct Replacement {
  char16_t unit;
  std::size_t bytes;
};

Replacement ReplacementFor(const std::string& charset, const char* at, std::size_t left) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(at);
  if (charset == "UTF-8")
    return {kReplacementCharacter, MaximalSubpart(bytes, left)};
  if (charset == "CP932") {
    // A lead byte and a byte from the trail range are one character even where the pair is
    // unassigned: both become the one default character.
    const bool lead =
        (bytes[0] >= 0x81 && bytes[0] <= 0x9F) || (bytes[0] >= 0xE0 && bytes[0] <= 0xFC);
    const bool trail = left > 1 && ((bytes[1] >= 0x40 && bytes[1] <= 0x7E) ||
                                    (bytes[1] >= 0x80 && bytes[1] <= 0xFC));
    return {kCp932DefaultCharacter, lead && trail ? 2u : 1u};
  }
  return {kReplacementCharacter, 1};
}

// A handle per conversion: iconv descriptors carry shift state and must not be shared between
// threads, and opening one is cheap next to the texts of a track.
class IconvToUtf16 {
 public:
  explicit IconvToUtf16(const std::string& charset)
      : handle_(iconv_open("UTF-16LE", charset.c_str())) {}
  ~IconvToUtf16() {
    if (valid())
      iconv_close(handle_);
  }
  IconvToUtf16(const IconvToUtf16&) = delete;
  IconvToUtf16& operator=(const IconvToUtf16&) = delete;

  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Byte order is spelled out so the units come out right on any host.
void AppendUtf16Le(const char* begin, const char* end, std::u16string& out) {
  for (const char* p = begin; p + 1 < end; p += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                        static_cast<unsigned char>(p[1]) << 8));
  }
}

// Converts exactly `length` bytes. False only when the character set is unknown or iconv fails
// for a reason other than the text itself.
bool ConvertToUtf16(const std::string& charset, const char* text, std::size_t length,
                    std::u16string& out) {
  IconvToUtf16 converter(charset);
  if (!converter.valid())
    return false;
  std::array<char, 512> chunk;
  // iconv's signature wants a mutable pointer; it never writes through it.
  char* in = const_cast<char*>(text);
  std::size_t inLeft = length;
  for (;;) {
    char* outPtr = chunk.data();
    std::size_t outLeft = chunk.size();
    const bool flushing = inLeft == 0;
    const std::size_t result = flushing
                                   ? iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft)
                                   : iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
    AppendUtf16Le(chunk.data(), outPtr, out);
    if (result != static_cast<std::size_t>(-1)) {
      if (flushing)
        return true;
      continue;
    }
    if (errno == E2BIG)
      continue;
    // EINVAL is a sequence cut short by the end of the text: iconv has stopped before it rather
    // than read further, and its first byte is as bad as any other stray byte.
    if (errno != EILSEQ && errno != EINVAL)
      return false;
    const Replacement replacement = ReplacementFor(charset, in, inLeft);
    out.push_back(replacement.unit);
    in += replacement.bytes;
    inLeft -= replacement.bytes;
  }
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR dest,
                        int destSize) {
  if (text == nullptr || length == 0 || length < -1 || destSize < 0 || flags != 0)
    return 0;
  if (destSize > 0 && dest == nullptr)
    return 0;
  const std::size_t byteCount =
      length == -1 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
  std::u16string wide;
  if (!ConvertToUtf16(platform::IconvCharsetFor(codePage), text, byteCount, wide))
    return 0;
  if (wide.size() > static_cast<std::size_t>(INT_MAX))
    return 0;
  const int units = static_cast<int>(wide.size());
  if (destSize == 0)
    return units;
  if (units > destSize)
    return 0;
  std::copy(wide.begin(), wide.end(), dest);
  return units;
}

int lstrlenA(LPCSTR text) {
  return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}
#endif
