// Which bytes open a two-byte character in a double-byte character set, for code that walks
// texts of the ANSI code page a byte at a time. The POSIX twin of the system's own answer: it
// knows the character sets, not which one is in force.
#pragma once

#if !defined(_WIN32)
#include <string_view>

namespace platform {

// True when `byte` starts a two-byte character in the iconv character set `charset` ("CP932",
// "SHIFT_JIS", "GBK", "CP949", "BIG5", ...), so the byte after it belongs to the same
// character even where it looks like '\' or '/'. False for every byte of the sets where each
// byte of a longer character is at or above 0x80 and so never looks like ASCII (UTF-8, EUC-JP,
// the single-byte sets): there a byte walk needs no help.
bool IsLeadByteOf(std::string_view charset, unsigned char byte);

}  // namespace platform
#endif
