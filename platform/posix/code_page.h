// Which iconv character set a Windows code page number stands for.
#pragma once

#if !defined(_WIN32)
#include <string>

#include "platform/win_types.h"

namespace platform {

// The iconv name for `codePage`; CP_ACP and CP_THREAD_ACP give the host's ANSI character set.
std::string IconvCharsetFor(UINT codePage);

}  // namespace platform
#endif
