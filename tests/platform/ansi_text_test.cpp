/*
 * Checks how MultiByteToWideChar turns narrow text into UTF-16 units, and how lstrlenA counts
 * bytes. A numbered code page is used as given, while CP_ACP follows the charset set with
 * SetAnsiCodePage or, without one, the process locale. Both settings are shared by the whole
 * process, so the fixture resets them after each test. A table covers single conversions; further
 * tests cover refusals, text at the edge of readable memory, the locale's role and concurrent
 * calls.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win_text.h"

namespace {

// Converts with the size query first, as callers do, and checks that the two calls agree.
std::u16string Convert(UINT codePage, const char* text, int length) {
  const int units = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
  // Stops here because a negative count cast to size_t would ask for a huge string.
  if (units <= 0) {
    ADD_FAILURE() << "size query answered " << units;
    return {};
  }
  std::u16string out(static_cast<std::size_t>(units), u'\0');
  // The buffer has exactly the size the query answered, so a query that counted too few units
  // shows up as a failed conversion.
  EXPECT_EQ(MultiByteToWideChar(codePage, 0, text, length, out.data(), units), units);
  return out;
}

class AnsiText : public ::testing::Test {
 protected:
  void TearDown() override {
    // Null drops the chosen charset, so the next test starts with the locale in charge.
    SetAnsiCodePage(nullptr);
    std::setlocale(LC_ALL, "C");
  }
};

struct ConversionCase {
  const char* name;
  const char* chosenCharset;  // null: the locale's
  UINT codePage;
  // A std::string with its own length, so a case can hold a NUL in the middle.
  std::string bytes;
  int length;  // -1: through the NUL
  // Includes the final NUL when length is -1, because that NUL is converted and counted too.
  std::u16string expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << c.name;
}

class AnsiConversion : public AnsiText, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(AnsiConversion, GivesTheExpectedUnits) {
  const ConversionCase& c = GetParam();
  if (c.chosenCharset != nullptr) {
    ASSERT_TRUE(SetAnsiCodePage(c.chosenCharset));
  }
  EXPECT_EQ(Convert(c.codePage, c.bytes.c_str(), c.length), c.expected);
}

using namespace std::string_literals;

// The s suffix keeps the NULs in the literals, which a plain pointer would cut off. Some byte
// strings are split because a following A or B would be read as part of the hex escape. In
// Cp932UnassignedPairThenText the bytes 82 41 are replaced as one pair, so the A vanishes and B
// stays; in StrayUtf8ByteReplaced only the FF is replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiConversion,
    ::testing::Values(
        ConversionCase{"CLocaleReadsUtf8", nullptr, CP_ACP, "\xE3\x81\x82", -1, u"\u3042\0"s},
        ConversionCase{"SupplementaryBecomesSurrogatePair", nullptr, CP_ACP, "\xF0\x9F\x98\x80", -1,
                       u"\U0001F600\0"s},
        ConversionCase{"ChosenCp932", "CP932", CP_ACP, "\x82\xA0", -1, u"\u3042\0"s},
        ConversionCase{"ChosenCp1252", "CP1252", CP_ACP, "\x80", -1, u"\u20AC\0"s},
        ConversionCase{"NumberedCp932WithoutChoice", nullptr, 932, "\x82\xA0", -1, u"\u3042\0"s},
        ConversionCase{"NumberedUtf8IgnoresChoice", "CP932", CP_UTF8, "\xE3\x81\x82", -1,
                       u"\u3042\0"s},
        ConversionCase{"StrayUtf8ByteReplaced", nullptr, CP_ACP,
                       "A\xFF"
                       "B",
                       -1, u"A\uFFFDB\0"s},
        ConversionCase{"CutUtf8SequenceBeforeNul", nullptr, CP_ACP, "\xE3\x81", -1, u"\uFFFD\0"s},
        // A lead byte right before the NUL must not take the NUL as its trail byte.
        ConversionCase{"Cp932LeadByteBeforeNul", "CP932", CP_ACP, "\x82", -1, u"\u30FB\0"s},
        ConversionCase{"Cp932UnassignedPairThenText", "CP932", CP_ACP,
                       "\x82"
                       "AB",
                       -1, u"\u30FBB\0"s},
        ConversionCase{"ExplicitLengthAddsNoNul", nullptr, CP_ACP, "abc", 2, u"ab"s},
        ConversionCase{"ExplicitLengthKeepsInnerNul", nullptr, CP_ACP, "a\0b"s, 3, u"a\0b"s}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(AnsiText, SizeQueriesAndRefusals) {
  const char* text = "\xE3\x81\x82z";  // 2 units + NUL
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 3);
  char16_t untouched[4] = {u'x', u'x', u'x', u'x'};
  // An output size of 0 makes this a size query even with a buffer given, and the buffer must not
  // be written.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, untouched, 0), 3);
  EXPECT_EQ(untouched[0], u'x');

  char16_t small[2] = {};
  // Three units do not fit in two, and the answer is 0, not a shortened count.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, small, 2), 0);
  char16_t exact[3] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, exact, 3), 3);

  // Each call breaks one rule: null text, zero length, a length below -1, a null buffer with a
  // size, a negative size, a flags value of 8, an unknown code page.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 0, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -2, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 3), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, exact, -1), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 8, text, -1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, text, -1, nullptr, 0), 0);
}

// The text sits at the very end of a readable page with an unreadable page behind it, so one
// byte read past `length` ends the test program.
class GuardedText {
 public:
  explicit GuardedText(const std::string& bytes) : page_(static_cast<std::size_t>(getpagesize())) {
    void* map =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
      throw std::runtime_error("mmap failed");
    base_ = static_cast<char*>(map);
    if (mprotect(base_ + page_, page_, PROT_NONE) != 0)
      throw std::runtime_error("mprotect failed");
    // Puts the last byte right before the unreadable page: with 4096-byte pages, 4 bytes start at
    // offset 4092. No NUL follows them, so the text must be used with an explicit length.
    text_ = base_ + page_ - bytes.size();
    std::memcpy(text_, bytes.data(), bytes.size());
  }
  ~GuardedText() { munmap(base_, 2 * page_); }
  // A copy would unmap the same pages a second time.
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;
  const char* text() const { return text_; }

 private:
  std::size_t page_;
  char* base_ = nullptr;
  char* text_ = nullptr;
};

TEST_F(AnsiText, CutSequenceAtTheEndReadsNoFurther) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::u16string expected;
  };
  // The first two cases end inside a character and must give a replacement. The third ends on a
  // complete pair, which must still be converted whole.
  const Case cases[] = {
      {"UTF-8", "ab\xE3\x81", u"ab\uFFFD"},
      {"CP932", "ab\x82", u"ab\u30FB"},
      {"CP932", "\x82\xA0", u"\u3042"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    ASSERT_TRUE(SetAnsiCodePage(c.charset));
    GuardedText guarded(c.bytes);
    EXPECT_EQ(Convert(CP_ACP, guarded.text(), static_cast<int>(c.bytes.size())), c.expected);
  }
}

TEST_F(AnsiText, UnknownCharsetIsRefusedAndKeepsTheChoice) {
  ASSERT_TRUE(SetAnsiCodePage("CP932"));
  EXPECT_FALSE(SetAnsiCodePage("NO-SUCH-CHARSET"));
  // The pair 82 A0 still becomes one U+3042, so the refused name left CP932 in force.
  EXPECT_EQ(Convert(CP_ACP, "\x82\xA0", -1), u"\u3042\0"s);
}

// The process locale decides when the host has chosen nothing; the host's choice wins over it.
TEST_F(AnsiText, LocaleCharsetUnlessTheHostChose) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ansi_text_test." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string command =
      "localedef -i en_US -f CP1252 '" + (folder / "en_US.CP1252").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "localedef could not build a CP1252 locale";
  // glibc's setlocale searches this folder for the locale just built. The variable is needed for
  // that one call and is removed before the assertion can leave the test.
  setenv("LOCPATH", folder.c_str(), 1);
  const char* chosen = std::setlocale(LC_ALL, "en_US.CP1252");
  unsetenv("LOCPATH");
  ASSERT_NE(chosen, nullptr);

  EXPECT_EQ(Convert(CP_ACP, "\x80", -1), u"\u20AC\0"s);
  ASSERT_TRUE(SetAnsiCodePage("CP932"));
  EXPECT_EQ(Convert(CP_ACP, "\x82\xA0", -1), u"\u3042\0"s);
  ASSERT_TRUE(SetAnsiCodePage(""));
  // Byte 80 gives U+20AC again, so the locale decides once more.
  EXPECT_EQ(Convert(CP_ACP, "\x80", -1), u"\u20AC\0"s);

  std::setlocale(LC_ALL, "C");
  std::filesystem::remove_all(folder);
}

// Encoders on several threads convert at once; each conversion must keep to its own state.
TEST_F(AnsiText, ConcurrentConversionsDoNotMix) {
  // Set before the threads start and left alone while they run.
  ASSERT_TRUE(SetAnsiCodePage("CP932"));
  std::string text;
  std::u16string expected;
  // Each pass adds three bytes and two units, so the whole text is 6000 bytes and, with the NUL,
  // 4001 units. The literal is split because the letter a would otherwise extend the hex escape.
  for (int i = 0; i < 2000; ++i) {
    text +=
        "\x82\xA0"
        "a";
    expected += u"\u3042a";
  }
  expected.push_back(u'\0');
  // One slot for each thread, read only after the joins, so the counts need no lock.
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        std::u16string out(expected.size(), u'\0');
        const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(),
                                              static_cast<int>(out.size()));
        if (units != static_cast<int>(expected.size()) || out != expected)
          ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

TEST(LstrlenA, CountsBytesBeforeTheNul) {
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrlenA(""), 0);
  // Bytes are counted, not characters: the CP932 pair and the z make 3.
  EXPECT_EQ(lstrlenA("\x82\xA0z"), 3);
}

}  // namespace
