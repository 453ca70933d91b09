#if !defined(_WIN32)
#include "platform_posix/lead_bytes.h"

#include <cctype>
#include <string>

namespace platform {
namespace {

enum class Family { Single, ShiftJis, FullHighHalf };

// iconv spells one set many ways ("Shift_JIS", "SHIFT-JIS", "sjis"); compared without case,
// '-' or '_'.
std::string Folded(std::string_view charset) {
  std::string folded;
  for (const char c : charset) {
    if (c != '-' && c != '_')
      folded.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return folded;
}

Family FamilyOf(std::string_view charset) {
  const std::string name = Folded(charset);
  for (const char* shiftJis :
       {"CP932", "SHIFTJIS", "SJIS", "WINDOWS31J", "MSKANJI", "CSSHIFTJIS", "IBM943", "CP943"}) {
    if (name == shiftJis)
      return Family::ShiftJis;
  }
  // Simplified and traditional Chinese and Korean: every byte from 0x81 up opens a pair. The
  // four-byte forms of GB18030 have digits in their second and fourth places, which no path
  // scan mistakes for a separator either.
  for (const char* wide : {"CP936", "GBK", "GB18030", "GB2312", "EUCCN", "CP949", "UHC", "EUCKR",
                           "CP950", "BIG5", "BIG5HKSCS", "CP1361", "JOHAB"}) {
    if (name == wide)
      return Family::FullHighHalf;
  }
  return Family::Single;
}

}  // namespace

bool IsLeadByteOf(std::string_view charset, unsigned char byte) {
  switch (FamilyOf(charset)) {
    case Family::ShiftJis:
      // 0xA1..0xDF are the single-byte katakana.
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case Family::FullHighHalf:
      return byte >= 0x81 && byte <= 0xFE;
    case Family::Single:
      break;
  }
  return false;
}

}  // namespace platform
#endif
