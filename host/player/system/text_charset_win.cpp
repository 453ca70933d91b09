#include <windows.h>

#include "system/utf16_win.h"
#include "tags/text_charset.h"

namespace player {
namespace {

std::wstring WideFromAnsi(std::string_view text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  // Bytes the code page cannot read become U+FFFD rather than vanish, as on the other systems.
  int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length > 0) {
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
  }
  std::wstring wide;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t take =
        IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.size() ? 2 : 1;
    wchar_t units[2] = {};
    const int got = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data() + at,
                                        static_cast<int>(take), units, 2);
    if (got > 0) {
      wide.append(units, static_cast<std::size_t>(got));
      at += take;
    } else {
      wide.push_back(L'\uFFFD');
      ++at;
    }
  }
  return wide;
}

}  // namespace

std::string AnsiCharset() {
  const UINT codePage = GetACP();
  return codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage);
}

std::string Utf8ToAnsi(std::string_view text) {
  // The UTF-8 code page takes no replacement character; and there is nothing to convert.
  if (GetACP() == CP_UTF8)
    return std::string(text);
  const std::wstring wide = WideFromUtf8(text);
  if (wide.empty())
    return {};
  const int size = static_cast<int>(wide.size());
  // Best fit maps what it can (a full-width letter to its plain form); the rest becomes '?'.
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, "?", nullptr);
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), length, "?", nullptr);
  return ansi;
}

std::string AnsiToUtf8(std::string_view text) {
  return Utf8FromWide(WideFromAnsi(text));
}

}  // namespace player
