/*
 * Checks the conversion of UTF-16 text to UTF-8, first against a table of hand-written cases and
 * then against the platform's own converter on random text. Both follow the same two calls: one
 * with no destination to learn the size, one to fill a buffer of that size. The table covers
 * terminators, encoding boundaries and broken surrogates. The random text holds only valid UTF-16,
 * since converters may treat malformed input differently.
 */
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "vss/core.h"

namespace {

using Units = std::vector<VssWChar>;

struct Utf8Case {
  const char* name;
  Units text;
  int length;  // -1: up to and including the terminator in `text`
  // Includes the terminating zero byte when the converted range does, which is why such cases
  // build the string with an explicit count.
  std::string expected;
  friend void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }
};

// An unpaired surrogate becomes EF BF BD, the encoding of U+FFFD. Some literals are split after
// \xBD because a following A or B would be read as another hex digit of the escape.
const Utf8Case kCases[] = {
    {"AsciiWithTerminator", {'H', 'i', 0}, -1, std::string("Hi\0", 3)},
    {"EmptyTextIsJustTheTerminator", {0}, -1, std::string("\0", 1)},
    {"TwoByte", {0x00E9, 0}, -1, std::string("\xC3\xA9\0", 3)},
    {"ThreeByte", {0x3042, 0x3093, 0}, -1, std::string("\xE3\x81\x82\xE3\x82\x93\0", 7)},
    {"EncodingBoundaries",
     {0x007F, 0x0080, 0x07FF, 0x0800, 0xFFFF},
     5,
     "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
    {"SurrogatePairIsOneFourByteCharacter",
     {0xD83D, 0xDE00, 0},
     -1,
     std::string("\xF0\x9F\x98\x80\0", 5)},
    {"HighestCodePoint", {0xDBFF, 0xDFFF}, 2, "\xF4\x8F\xBF\xBF"},
    {"LoneHighSurrogateBeforeText",
     {0xD800, 'A', 0},
     -1,
     std::string("\xEF\xBF\xBD"
                 "A\0",
                 5)},
    {"LoneHighSurrogateAtTheEnd", {'A', 0xD800, 0}, -1, std::string("A\xEF\xBF\xBD\0", 5)},
    {"LoneLowSurrogate",
     {0xDC00, 'B'},
     2,
     "\xEF\xBF\xBD"
     "B"},
    {"ReversedPairIsTwoReplacements", {0xDE00, 0xD83D}, 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"LengthCuttingAPairLeavesALoneHalf", {0xD83D, 0xDE00}, 1, "\xEF\xBF\xBD"},
    {"ExplicitLengthAddsNoTerminator", {'a', 'b', 'c', 0}, 2, "ab"},
    {"ExplicitLengthConvertsAnEmbeddedNul", {'a', 0, 'b'}, 3, std::string("a\0b", 3)},
    {"ZeroLength", {'a'}, 0, ""},
};

class CoreWideToUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(CoreWideToUtf8Test, SizesAndWritesExactlyTheExpectedBytes) {
  const Utf8Case& c = GetParam();
  const int size = static_cast<int>(c.expected.size());
  // A null destination with size 0 asks for the byte count and writes nothing.
  EXPECT_EQ(CoreWideToUtf8(nullptr, 0, c.text.data(), c.length), size);

  // Guard bytes around the destination catch any write outside the given size.
  std::string buffer(size + 8, '#');
  EXPECT_EQ(CoreWideToUtf8(buffer.data() + 4, size, c.text.data(), c.length), size);
  EXPECT_EQ(buffer.substr(4, size), c.expected);
  EXPECT_EQ(buffer.substr(0, 4), "####");
  EXPECT_EQ(buffer.substr(4 + size), "####");

  // Empty output has no smaller size to try. When size is 1, the call passes capacity 0 with a
  // real pointer, which must count as too small and not as a size query.
  if (size > 0) {
    std::string tooSmall(size + 8, '#');
    EXPECT_EQ(CoreWideToUtf8(tooSmall.data() + 4, size - 1, c.text.data(), c.length), 0);
    EXPECT_EQ(tooSmall, std::string(size + 8, '#')) << "a text that does not fit is not written";
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Texts, CoreWideToUtf8Test, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(CoreWideToUtf8, RefusesMeaninglessArguments) {
  const Units text = {'a', 0};
  char buffer[8] = {};
  EXPECT_EQ(CoreWideToUtf8(buffer, 8, nullptr, -1), 0);
  // -1 is the only negative length with a meaning.
  EXPECT_EQ(CoreWideToUtf8(buffer, 8, text.data(), -2), 0);
  EXPECT_EQ(CoreWideToUtf8(buffer, -1, text.data(), -1), 0);
  EXPECT_EQ(CoreWideToUtf8(nullptr, 8, text.data(), -1), 0) << "a size without a buffer";
}

#if defined(_WIN32)
// The system's converter is an independent reference for every valid UTF-16 text.
std::string SystemUtf8(const Units& text) {
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  EXPECT_GT(size, 0);
  std::string out(static_cast<std::size_t>(size), '\0');
  EXPECT_EQ(
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr),
      size);
  return out;
}
#else
// glibc's converter is an independent reference for every valid UTF-16 text.
std::string SystemUtf8(const Units& text) {
  // Naming the byte order keeps iconv from looking for a byte order mark; the loop below therefore
  // writes the low byte first on any host.
  iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::string in;
  for (VssWChar unit : text) {
    in.push_back(static_cast<char>(unit & 0xFF));
    in.push_back(static_cast<char>(unit >> 8));
  }
  // A two-byte unit grows to at most three bytes and a four-byte pair stays at four, so twice the
  // input is always enough room.
  std::string out(in.size() * 2 + 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  EXPECT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
  iconv_close(converter);
  // iconv lowers outLeft by what it writes, so the difference is the length of the result.
  out.resize(out.size() - outLeft);
  return out;
}
#endif

TEST(CoreWideToUtf8, AgreesWithAnIndependentConverterOnRandomText) {
  // The fixed seed repeats the same engine sequence on each run, so a failing round can be
  // reproduced with the same standard library.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> pick(0, 9);
  for (int round = 0; round < 200; ++round) {
    Units text;
    for (int i = 0; i < 64; ++i) {
      switch (pick(random)) {
        case 0: {
          // Subtracting 0x10000 leaves a 20-bit offset, split into two halves of ten bits. U+1F600
          // gives 0xF600, whose halves 0x3D and 0x200 make D83D DE00.
          char32_t cp =
              std::uniform_int_distribution<char32_t>(0x10000, 0x10FFFF)(random) - 0x10000;
          text.push_back(static_cast<VssWChar>(0xD800 + (cp >> 10)));
          text.push_back(static_cast<VssWChar>(0xDC00 + (cp & 0x3FF)));
          break;
        }
        case 1:
        case 2:
          text.push_back(
              static_cast<VssWChar>(std::uniform_int_distribution<int>(1, 0x7F)(random)));
          break;
        default: {
          // The range is 0x800 short to make room for the skipped surrogates: 0xD7FF stays, 0xD800
          // becomes 0xE000 and 0xF7FF becomes 0xFFFF.
          int unit = std::uniform_int_distribution<int>(0x80, 0xFFFF - 0x800)(random);
          if (unit >= 0xD800)
            unit += 0x800;  // no surrogates outside pairs
          text.push_back(static_cast<VssWChar>(unit));
        }
      }
    }
    const std::string expected = SystemUtf8(text);
    const int length = static_cast<int>(text.size());
    // Stops the test on a mismatch, because the buffer below is sized from the reference result.
    ASSERT_EQ(CoreWideToUtf8(nullptr, 0, text.data(), length), static_cast<int>(expected.size()));
    std::string out(expected.size(), '\0');
    ASSERT_EQ(CoreWideToUtf8(out.data(), static_cast<int>(out.size()), text.data(), length),
              static_cast<int>(expected.size()));
    ASSERT_EQ(out, expected) << "round " << round;
  }
}

}  // namespace
