#if !defined(_WIN32)
#include "code_page.h"

#include <string>

#include "framework/ansi_charset.h"
#include "platform/win_text.h"

namespace {

constexpr UINT kThreadAnsiCodePage = 3;

// The host's core library holds the choice, so that it and every module of the process walk
// and convert host texts in the same character set.
std::string AnsiCharset() {
  // Room for a name one character longer than the first answer, should the host change its
  // choice in between; a name that no longer fits reads as empty and is asked for again.
  for (;;) {
    std::string name(CoreAnsiCharset(nullptr, 0) + 2, '\0');
    CoreAnsiCharset(name.data(), static_cast<VssULong>(name.size()));
    name.resize(std::char_traits<char>::length(name.c_str()));
    if (!name.empty())
      return name;
  }
}

}  // namespace

namespace platform {

std::string IconvCharsetFor(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case kThreadAnsiCodePage:
      return AnsiCharset();
    case CP_UTF8:
      return "UTF-8";
    default:
      return "CP" + std::to_string(codePage);
  }
}

}  // namespace platform

std::string AnsiCodePageCharset() {
  return AnsiCharset();
}

bool SetAnsiCodePage(const char* iconvCharset) {
  return CoreSetAnsiCharset(iconvCharset);
}
#endif
