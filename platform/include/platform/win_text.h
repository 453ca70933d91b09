// Text conversion and measuring as the module calls them on Windows. Elsewhere the host's ANSI
// code page is the character set of the process locale, with the plain C locale read as UTF-8
// (a host that never calls setlocale still hands its UTF-8 tags through intact), unless the host
// names another one with SetAnsiCodePage.
#pragma once

#include "platform/win_types.h"

#if defined(_WIN32)
#include <cstdio>

// The system's ANSI code page is fixed on Windows, so a host can only confirm it: true for null,
// "" or the system's own ("CP932" where GetACP() is 932), false for any other.
inline bool SetAnsiCodePage(const char* iconvCharset) {
  if (iconvCharset == nullptr || iconvCharset[0] == '\0')
    return true;
  char own[16];
  std::snprintf(own, sizeof own, "CP%u", GetACP());
  return lstrcmpiA(iconvCharset, own) == 0;
}
#else
#include <string>

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;

// Windows behaviour: length -1 converts through the NUL and counts it; a destination size of 0
// answers the units needed; a destination that is too small, a null text, a length of 0 or
// below -1, or flags other than 0 answer 0. Bytes that do not convert become U+FFFD (in UTF-8
// one for each maximal subpart of a broken sequence) or code page 932's own U+30FB, and
// conversion goes on after them; no byte past `length` (or past the NUL) is read.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR dest,
                        int destSize);

// Bytes before the NUL; a null text counts 0.
int lstrlenA(LPCSTR text);

// Names the iconv character set that CP_ACP stands for from now on ("CP932", "CP1252");
// null or "" goes back to the locale's. Answers false, and changes nothing, when iconv does not
// know the name. Meant to be called once by the host before any encoding starts.
bool SetAnsiCodePage(const char* iconvCharset);

// The iconv name of the character set CP_ACP stands for now. Not a Windows function (there,
// GetACP() says it): the host program speaks to the user in the same set the module reads.
std::string AnsiCodePageCharset();

#endif
