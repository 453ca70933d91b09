/*
 * Checks wsprintfA from platform/win_ui.h against fixed expected strings. Each row of a table
 * holds a format, a lambda that formats its own arguments with it, and the text that must result;
 * one loop runs the rows and labels a failure with its format. A separate test covers the length
 * limit, with a buffer large enough to show where writing stops.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/win_ui.h"

namespace {

struct Formatted {
  const char* format;
  // A plain function pointer lets the rows pass arguments of different types. A lambda converts to
  // it as long as it captures nothing, which is why the format comes in as a parameter.
  std::string (*run)(const char* format);
  const char* expected;
};

template <typename T>
std::string With(const char* format, T value) {
  char buffer[1024];
  wsprintfA(buffer, format, value);
  return buffer;
}

const Formatted kCases[] = {
    {"%d", [](const char* f) { return With(f, INT_MIN); }, "-2147483648"},
    {"%03d", [](const char* f) { return With(f, 5); }, "005"},
    {"%03d", [](const char* f) { return With(f, 1234); }, "1234"},
    {"%03d", [](const char* f) { return With(f, -5); }, "-05"},
    {"%5d|", [](const char* f) { return With(f, 42); }, "   42|"},
    {"%-5d|", [](const char* f) { return With(f, 42); }, "42   |"},
    {"%-05d|", [](const char* f) { return With(f, 42); }, "42   |"},
    {"%.3d", [](const char* f) { return With(f, 7); }, "007"},
    {"%u", [](const char* f) { return With(f, -1); }, "4294967295"},
    {"%hd", [](const char* f) { return With(f, 65537); }, "1"},
    {"%ld", [](const char* f) { return With(f, -12); }, "-12"},
    {"%x", [](const char* f) { return With(f, 255); }, "ff"},
    {"%#X", [](const char* f) { return With(f, 255); }, "0XFF"},
    {"%04x", [](const char* f) { return With(f, 10); }, "000a"},
    {"%c%c",
     [](const char* f) {
       char buffer[16];
       wsprintfA(buffer, f, 'o', 'k');
       return std::string(buffer);
     },
     "ok"},
    {"[%s]", [](const char* f) { return With(f, "品質"); }, "[品質]"},
    {"[%6s]", [](const char* f) { return With(f, "ab"); }, "[    ab]"},
    {"[%.2s]", [](const char* f) { return With(f, "abcdef"); }, "[ab]"},
    {"[%s]", [](const char* f) { return With(f, static_cast<const char*>(nullptr)); }, "[(null)]"},
    {"[%ls]", [](const char* f) { return With(f, u"ビット"); }, "[ビット]"},
    {"100%%", [](const char* f) { return With(f, 0); }, "100%"},
    {"%d.%03d kbps",
     [](const char* f) {
       char buffer[32];
       wsprintfA(buffer, f, 128, 0);
       return std::string(buffer);
     },
     "128.000 kbps"},
};

TEST(WsprintfA, FormatsAsWindowsDoes) {
  for (const Formatted& c : kCases)
    EXPECT_EQ(c.run(c.format), c.expected) << c.format;
}

TEST(WsprintfA, StopsAt1023CharactersAndAnswersTheCount) {
  const std::string longText(2000, 'x');
  std::string buffer(2048, '?');
  // The full text would be 2 + 2000 = 2002 characters. The cut leaves indexes 0 to 1022 for text
  // and 1023 for the NUL, and the '?' filler at 1024 reveals a longer write.
  const int written = wsprintfA(buffer.data(), "ab%s", longText.c_str());
  EXPECT_EQ(written, 1023);
  EXPECT_EQ(buffer[1023], '\0');
  EXPECT_EQ(buffer.substr(0, 3), "abx");
  EXPECT_EQ(buffer[1024], '?') << "nothing beyond the NUL is touched";
}

}  // namespace
