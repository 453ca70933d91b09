// The Windows profile functions that keep Encoder.cfg, and lstrcmpiA. On Windows they are the
// system's; elsewhere ours give the same results for the forms the module uses.
//
// Our reader and writer work on the file's bytes: names compare with ASCII case folding, a NUL
// byte ends the line it stands in (the rest of that line is never read), and a write replaces the
// whole file atomically, so a reader on another thread sees the old file or the new one.
#pragma once

#include "platform/win_types.h"

#if !defined(_WIN32)
// Copies the value (blanks around it trimmed, one pair of matching quotes removed) or the
// default, cut to size - 1 characters; answers the count copied. A null key lists the section's
// key names, a null section the section names, each NUL-terminated plus a final NUL.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                               DWORD size, LPCSTR fileName);

// Leading blanks, an optional sign and decimal digits; a value without digits reads as 0, a
// missing or empty one as the default.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// A null value removes the key, a null key the whole section.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// Case-insensitive in ASCII only; the module compares nothing but ASCII words.
int lstrcmpiA(LPCSTR a, LPCSTR b);
#endif
