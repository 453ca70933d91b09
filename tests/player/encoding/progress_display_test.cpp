#include "encoding/progress_display.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(ProgressLine, ShowsTheBarSpeedAndTimeLeft) {
  struct Case {
    const char* name;
    player::ProgressFigures figures;
    int columns;
    std::string expected;
  };
  const Case cases[] = {
      {"half of one file at 10x",
       {0.5, 60, 6, 0, 1, "song.wav"},
       80,
       "[############............]  50%  10.0x  0:06 left  song.wav"},
      {"several files count files, not names",
       {0.25, 30, 2, 1, 4, "ignored"},
       80,
       "[######..................]  25%  15.0x  0:06 left  1/4 files"},
      // An input of unknown length has no bar and no time left, only what is done.
      {"a pipe",
       {std::nullopt, 75, 5, 0, 1, "standard input"},
       80,
       "1:15 encoded  15.0x  standard input"},
      // Right at the start there is nothing to divide by.
      {"the very start",
       {0.0, 0, 0, 0, 1, "song.wav"},
       80,
       "[........................]   0%  song.wav"},
      {"a narrow terminal",
       {1.0, 10, 1, 0, 1, "a-rather-long-file-name.wav"},
       40,
       "[########################] 100%  10.0x "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(player::FormatProgressLine(c.figures, c.columns), c.expected);
  }
}

// Names are cut to the columns they fill on the terminal, between whole characters: a Japanese
// character fills two columns, a combining accent none.
TEST(ProgressLine, CutsNamesByTheirDisplayWidth) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const std::string prefix = "[########################] 100%  10.0x  0:00 left  ";  // 51 columns
  struct Case {
    const char* name;
    std::string label;
    int columns;
    std::string expected;
  };
  const Case cases[] = {
      {"wide characters that fit", "日本語の長い名前.wav", 62, prefix + "日本語の長"},
      // Half of a character is none: the fifth would need the tenth and eleventh column.
      {"a wide character that would straddle the edge", "日本語の長い名前.wav", 61,
       prefix + "日本語の"},
      {"a combining accent fills no column", "e\u0301e\u0301e\u0301e\u0301xyz", 56,
       prefix + "e\u0301e\u0301e\u0301e\u0301"},
      {"plain ASCII", "abcdefghij", 57, prefix + "abcde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(player::FormatProgressLine({1.0, 10, 1, 0, 1, c.label}, c.columns), c.expected);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(ProgressLine, FormatsDurations) {
  EXPECT_EQ(player::FormatDuration(0), "0:00");
  EXPECT_EQ(player::FormatDuration(59.6), "1:00");
  EXPECT_EQ(player::FormatDuration(3725), "1:02:05");
  EXPECT_EQ(player::FormatDuration(-3), "0:00");
}

}  // namespace
