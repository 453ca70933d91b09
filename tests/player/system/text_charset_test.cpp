// The program's ANSI character set is the one the module reads a track's texts in: a host that
// names another code page moves both, and a text the program converts for the module comes back
// as the module reads it.
#include "system/text_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win_text.h"

namespace {

class AnsiCharsetTest : public ::testing::Test {
 protected:
  void TearDown() override { SetAnsiCodePage(nullptr); }
};

TEST_F(AnsiCharsetTest, FollowsTheCodePageTheModuleReadsIn) {
  // "日本" in Shift-JIS, and in UTF-8.
  const std::string shiftJis = "\x93\xFA\x96\x7B";
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC";
  struct Case {
    const char* chosen;
    std::string charset;
  } cases[] = {{"CP932", "CP932"}, {"CP1252", "CP1252"}, {nullptr, AnsiCodePageCharset()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    ASSERT_TRUE(SetAnsiCodePage(c.chosen));
    EXPECT_EQ(player::AnsiCharset(), c.charset);
  }
  ASSERT_TRUE(SetAnsiCodePage("CP932"));
  EXPECT_EQ(player::Utf8ToAnsi(utf8), shiftJis);
  EXPECT_EQ(player::AnsiToUtf8(shiftJis), utf8);
  // A lead byte with no trail is read as the module reads it (code page 932's own mark).
  EXPECT_EQ(player::AnsiToUtf8("\x93"), "\xE3\x83\xBB");
}

}  // namespace
