#include <iconv.h>
#include <langinfo.h>

#include <cstring>
#include <mutex>
#include <string>

#include "ansi_code_page.h"
#include "framework/ansi_charset.h"
#include "platform_posix/lead_bytes.h"

namespace {

// The one choice a host makes; guarded because nothing stops a host from changing its mind
// while an encoder on another thread converts.
std::mutex chosenMutex;
std::string chosenCharset;

// glibc names the plain C locale's character set this way; a host in that locale has made no
// choice, and its texts are far more likely UTF-8 than 7-bit ASCII.
bool IsUnchosenLocaleCharset(const char* codeset) {
  return codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
}

std::string CharsetInForce() {
  {
    std::lock_guard lock(chosenMutex);
    if (!chosenCharset.empty())
      return chosenCharset;
  }
  const char* codeset = nl_langinfo(CODESET);
  return IsUnchosenLocaleCharset(codeset) ? std::string("UTF-8") : std::string(codeset);
}

bool IconvKnows(const char* charset) {
  iconv_t probe = iconv_open("UTF-16LE", charset);
  if (probe == reinterpret_cast<iconv_t>(-1))
    return false;
  iconv_close(probe);
  return true;
}

}  // namespace

namespace rorovidu::host {

bool IsAnsiLeadByte(unsigned char byte) {
  return platform::IsLeadByteOf(CharsetInForce(), byte);
}

}  // namespace rorovidu::host

extern "C" {

bool CoreSetAnsiCharset(const char* iconvCharset) {
  const bool reset = iconvCharset == nullptr || *iconvCharset == '\0';
  if (!reset && !IconvKnows(iconvCharset))
    return false;
  std::lock_guard lock(chosenMutex);
  chosenCharset = reset ? std::string() : std::string(iconvCharset);
  return true;
}

VssULong CoreAnsiCharset(char* buffer, VssULong capacity) {
  const std::string charset = CharsetInForce();
  if (buffer != nullptr && capacity > 0) {
    if (charset.size() < capacity) {
      std::memcpy(buffer, charset.c_str(), charset.size() + 1);
    } else {
      buffer[0] = '\0';
    }
  }
  return static_cast<VssULong>(charset.size());
}

}  // extern "C"
