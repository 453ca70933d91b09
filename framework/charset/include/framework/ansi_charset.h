// The host's ANSI character set where the system has none. On Windows the ANSI code page is the
// system's, and the host library and the module both ask the system. Elsewhere it is the host's
// choice, held here in the host's core library so that every library of the process, the
// module's imitation of the system included, reads the same one.
#pragma once

#if !defined(_WIN32)
#include "vss/core.h"

extern "C" {
// Names the iconv character set of host texts from now on ("CP932", "CP1252"); null or "" goes
// back to the process locale's. False, and nothing changed, when iconv does not know the name.
RKLIBCORE_API bool CoreSetAnsiCharset(const char* iconvCharset);
// Writes the iconv name of the character set in force, NUL-terminated: the chosen one, else the
// process locale's, with the plain C locale read as UTF-8. Answers the name's length; a buffer
// too small for it is left as an empty string.
RKLIBCORE_API VssULong CoreAnsiCharset(char* buffer, VssULong capacity);
}
#endif
