#include "platform_posix/lead_bytes.h"

#include <gtest/gtest.h>

namespace {

struct LeadCase {
  const char* charset;
  unsigned char byte;
  bool lead;
};

// The edges of each lead range, the single-byte katakana inside code page 932's gap, and sets
// whose longer characters never carry an ASCII-looking byte.
TEST(LeadBytes, OpenAPairOnlyWhereTheSetSaysSo) {
  const LeadCase cases[] = {
      {"CP932", 0x80, false},      {"CP932", 0x81, true},       {"CP932", 0x9F, true},
      {"CP932", 0xA0, false},      {"CP932", 0xB1, false},      {"CP932", 0xDF, false},
      {"CP932", 0xE0, true},       {"CP932", 0xFC, true},       {"CP932", 0xFD, false},
      {"CP932", 0x5C, false},      {"Shift_JIS", 0x95, true},   {"shift-jis", 0x95, true},
      {"SJIS", 0x83, true},        {"WINDOWS-31J", 0x8F, true}, {"GBK", 0x80, false},
      {"GBK", 0x81, true},         {"CP936", 0xFE, true},       {"GB18030", 0xFF, false},
      {"CP949", 0xB0, true},       {"BIG5", 0xA4, true},        {"CP950", 0x7E, false},
      {"UTF-8", 0xE3, false},      {"EUC-JP", 0xA4, false},     {"CP1252", 0x95, false},
      {"ISO-8859-1", 0xE9, false}, {"", 0x95, false},
  };
  for (const LeadCase& c : cases) {
    EXPECT_EQ(platform::IsLeadByteOf(c.charset, c.byte), c.lead)
        << c.charset << " byte 0x" << std::hex << int{c.byte};
  }
}

}  // namespace
