/*
 * Converts between named character sets, the ANSI code page and UTF-8, with UTF-16 as the step
 * between. A set's name is first turned into a code page number; the Windows calls then run twice,
 * once to measure and once to fill a string of exactly that length. The plain conversions put a
 * replacement where a character cannot be mapped, while the whole conversion gives no text at all.
 */
#include <windows.h>

#include <cctype>
#include <string>

#include "system/text_charset.h"
#include "utf16_win.h"

namespace player {
namespace {

std::wstring WideFrom(UINT codePage, std::string_view text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  // Bytes the code page cannot read become U+FFFD rather than vanish, as on the other systems.
  int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  // A strict pass over the whole text succeeds for well-formed input; the piecewise loop below
  // runs only when it finds a bad byte.
  if (length > 0) {
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
  }
  std::wstring wide;
  for (std::size_t at = 0; at < text.size();) {
    // A lead byte takes its trail byte along, unless it is the last byte of the text.
    const std::size_t take =
        IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at])) && at + 1 < text.size() ? 2 : 1;
    wchar_t units[2] = {};
    const int got = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data() + at,
                                        static_cast<int>(take), units, 2);
    if (got > 0) {
      wide.append(units, static_cast<std::size_t>(got));
      at += take;
    } else {
      // Only one byte is skipped after a failure, so a good character right behind a bad lead byte
      // is still read.
      wide.push_back(L'\uFFFD');
      ++at;
    }
  }
  return wide;
}

// The names iconv knows these sets by, as the other systems take them.
constexpr struct {
  const char* name;
  UINT codePage;
} kCharsetNames[] = {
    {"UTF-8", CP_UTF8},    {"SHIFT_JIS", 932}, {"SJIS", 932},     {"EUC-JP", 20932},
    {"GBK", 936},          {"GB2312", 936},    {"BIG5", 950},     {"EUC-KR", 949},
    {"ISO-8859-1", 28591}, {"LATIN1", 28591},  {"KOI8-R", 20866}, {"ASCII", 20127},
};

// "CP932", "WINDOWS-1252", "IBM850" and the names above; 0 for any other.
UINT CodePageNamed(const std::string& charset) {
  std::string upper;
  for (char c : charset)
    upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  for (const auto& entry : kCharsetNames) {
    if (upper == entry.name)
      return entry.codePage;
  }
  for (const char* prefix : {"CP", "WINDOWS-", "IBM"}) {
    const std::string_view start(prefix);
    // At least one digit must follow the prefix and nothing but digits: "cp932" gives 932, while
    // "CP" and "CP932X" give 0.
    if (upper.size() > start.size() && upper.compare(0, start.size(), start) == 0 &&
        upper.find_first_not_of("0123456789", start.size()) == std::string::npos) {
      return static_cast<UINT>(std::stoul(upper.substr(start.size())));
    }
  }
  return 0;
}

}  // namespace

bool IsKnownCharset(const std::string& charset) {
  const UINT codePage = CodePageNamed(charset);
  return codePage != 0 && IsValidCodePage(codePage);
}

// An unknown name gives 0, which is also the value of CP_ACP, so such text is read in the ANSI
// code page.
std::string CharsetToUtf8(std::string_view text, const std::string& charset) {
  return Utf8FromWide(WideFrom(CodePageNamed(charset), text));
}

std::optional<std::string> CharsetToUtf8Whole(std::string_view text, const std::string& charset) {
  const UINT codePage = CodePageNamed(charset);
  // The Windows call fails on a length of zero, so empty text is answered here: empty for a known
  // name, nothing for an unknown one.
  if (text.empty() || codePage == 0)
    return codePage == 0 ? std::nullopt : std::optional<std::string>(std::string());
  const int size = static_cast<int>(text.size());
  const int length =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0)
    return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return Utf8FromWide(wide);
}

std::string AnsiCharset() {
  const UINT codePage = GetACP();
  // CodePageNamed reads this form back: 1252 becomes "CP1252" and then 1252 again.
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
  return Utf8FromWide(WideFrom(CP_ACP, text));
}

}  // namespace player
