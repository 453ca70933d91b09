// Texts between UTF-8, which the program works in, and the host's ANSI code page, which the
// encoder module expects in a track information record. On this system the ANSI code page is
// the character set of the process locale, with the plain C locale read as UTF-8, exactly as the
// module reads it.
#pragma once

#include <string>
#include <string_view>

namespace player {

// The iconv name of the host's ANSI character set.
std::string AnsiCharset();

// Characters the ANSI set lacks are approximated or become '?'.
std::string Utf8ToAnsi(std::string_view text);
// Bytes that are not valid in the ANSI set become U+FFFD.
std::string AnsiToUtf8(std::string_view text);

// A text from a file whose character set nobody recorded (WAV INFO texts): kept when it is valid
// UTF-8, otherwise read in `charset` when one is named, else in the ANSI set, or as Latin-1 when
// that set is UTF-8 itself.
std::string ForeignTextToUtf8(std::string_view text, const std::string& charset = {});

// Whether the system converts from the character set of this (iconv) name.
bool IsKnownCharset(const std::string& charset);
// Bytes that are not valid in `charset` become U+FFFD.
std::string CharsetToUtf8(std::string_view text, const std::string& charset);

bool IsValidUtf8(std::string_view text);
std::string Latin1ToUtf8(std::string_view text);

}  // namespace player
