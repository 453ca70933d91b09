#include <iconv.h>

#include <cerrno>
#include <vector>

#include "platform/win_text.h"
#include "system/text_charset.h"

namespace player {
namespace {

// Converts with iconv; a byte it cannot take is replaced and conversion goes on after it.
std::string Convert(std::string_view text, const std::string& from, const std::string& to,
                    std::string_view replacement) {
  iconv_t converter = iconv_open(to.c_str(), from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1))
    return std::string(text);
  std::string out;
  std::vector<char> chunk(4 * text.size() + 16);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char* put = chunk.data();
    std::size_t putLeft = chunk.size();
    std::size_t result = iconv(converter, &in, &inLeft, &put, &putLeft);
    out.append(chunk.data(), put);
    if (result != static_cast<std::size_t>(-1))
      break;
    if (errno == E2BIG)
      continue;
    // EILSEQ or EINVAL: a sequence the sets cannot map, or one cut short at the end.
    out.append(replacement);
    ++in;
    --inLeft;
  }
  char* put = chunk.data();
  std::size_t putLeft = chunk.size();
  iconv(converter, nullptr, nullptr, &put, &putLeft);
  out.append(chunk.data(), put);
  iconv_close(converter);
  return out;
}

}  // namespace

// The module's own rule, from the layer it reads its texts through.
std::string AnsiCharset() {
  return AnsiCodePageCharset();
}

std::string Utf8ToAnsi(std::string_view text) {
  std::string charset = AnsiCharset();
  if (charset == "UTF-8")
    return std::string(text);
  return Convert(text, "UTF-8", charset + "//TRANSLIT", "?");
}

bool IsKnownCharset(const std::string& charset) {
  iconv_t converter = iconv_open("UTF-8", charset.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1))
    return false;
  iconv_close(converter);
  return true;
}

std::string CharsetToUtf8(std::string_view text, const std::string& charset) {
  return Convert(text, charset, "UTF-8", "\xEF\xBF\xBD");
}

std::optional<std::string> CharsetToUtf8Whole(std::string_view text, const std::string& charset) {
  // No byte 0xFF is ever part of UTF-8, so it marks a byte the set cannot read.
  std::string converted = Convert(text, charset, "UTF-8", "\xFF");
  if (converted.find('\xFF') != std::string::npos || !IsValidUtf8(converted))
    return std::nullopt;
  return converted;
}

std::string AnsiToUtf8(std::string_view text) {
  // Bytes of a UTF-8 set stay as they are: a file name need not be valid UTF-8 to be opened.
  if (AnsiCharset() == "UTF-8" || text.empty())
    return std::string(text);
  // Read as the module reads a track's texts, so what the program shows is what it will get.
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), units);
  return Convert(std::string_view(reinterpret_cast<const char*>(wide.data()), 2 * wide.size()),
                 "UTF-16LE", "UTF-8", "\xEF\xBF\xBD");
}

}  // namespace player
