// The program keeps texts and file names in UTF-8; the wide Windows calls take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace player {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// The system's text for a Windows error code, without the line break it ends with.
std::string SystemErrorText(unsigned long error);

}  // namespace player
