#if !defined(_WIN32)
#include "code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>
#include <mutex>

#include "platform/win_text.h"

namespace {

constexpr UINT kThreadAnsiCodePage = 3;

// The one choice a host makes; guarded because nothing stops a host from changing its mind
// while an encoder on another thread converts.
std::mutex chosenMutex;
std::string chosenCharset;

// glibc names the plain C locale's character set this way; a host in that locale has made no
// choice, and its texts are far more likely UTF-8 than 7-bit ASCII.
bool IsUnchosenLocaleCharset(const char* codeset) {
  return codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
}

std::string LocaleCharset() {
  const char* codeset = nl_langinfo(CODESET);
  return IsUnchosenLocaleCharset(codeset) ? std::string("UTF-8") : std::string(codeset);
}

std::string AnsiCharset() {
  {
    std::lock_guard lock(chosenMutex);
    if (!chosenCharset.empty())
      return chosenCharset;
  }
  return LocaleCharset();
}

bool IconvKnows(const char* charset) {
  iconv_t probe = iconv_open("UTF-16LE", charset);
  if (probe == reinterpret_cast<iconv_t>(-1))
    return false;
  iconv_close(probe);
  return true;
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
  const bool reset = iconvCharset == nullptr || *iconvCharset == '\0';
  if (!reset && !IconvKnows(iconvCharset))
    return false;
  std::lock_guard lock(chosenMutex);
  chosenCharset = reset ? std::string() : std::string(iconvCharset);
  return true;
}
#endif
