#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win_profile.h"
#include "support/file_size_limit.h"
#include "support/temp_settings_folder.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class ProfileTest : public ::testing::Test {
 protected:
  std::string path() const { return folder_.path() + "/test.ini"; }
  const std::string& folder() const { return folder_.path(); }
  void WriteFile(const std::string& bytes) const { support::WriteFileBytes(path(), bytes); }
  std::string ReadFile() const { return support::ReadFileBytes(path()); }

  std::string ReadString(const char* section, const char* key, const char* defaultText,
                         DWORD size = 64, DWORD* count = nullptr) const {
    std::string buffer(size + 1, '#');
    const DWORD copied =
        GetPrivateProfileStringA(section, key, defaultText, buffer.data(), size, path().c_str());
    if (count != nullptr)
      *count = copied;
    EXPECT_EQ(buffer[size], '#') << "wrote past the buffer";
    return buffer.substr(0, copied);
  }

 private:
  support::TempSettingsFolder folder_;
};

// ---- reading strings ----

struct StringCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file
  const char* section;
  const char* key;
  const char* defaultText;
  DWORD size;
  std::string expected;
  friend void PrintTo(const StringCase& c, std::ostream* out) { *out << c.name; }
};

class ProfileStringRead : public ProfileTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(ProfileStringRead, AnswersTheValueOrTheDefault) {
  const StringCase& c = GetParam();
  if (c.file)
    WriteFile(*c.file);
  DWORD count = 0;
  EXPECT_EQ(ReadString(c.section, c.key, c.defaultText, c.size, &count), c.expected);
  EXPECT_EQ(count, c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileStringRead,
    ::testing::Values(
        StringCase{"Plain", "[S]\r\nk=v\r\n", "S", "k", "d", 64, "v"},
        StringCase{"NamesIgnoreCase", "[MySection]\nMyKey=Value\n", "mYsECTION", "MYKEY", "d", 64,
                   "Value"},
        StringCase{"BlanksAroundNamesAndValueTrimmed",
                   "  [ S ]  \n\t k \t=  value with  inner\t  \n", "S", "k", "d", 64,
                   "value with  inner"},
        StringCase{"DoubleQuotesRemoved", "[S]\nk=\"  quoted  \"\n", "S", "k", "d", 64,
                   "  quoted  "},
        StringCase{"SingleQuotesRemoved", "[S]\nk='a b'\n", "S", "k", "d", 64, "a b"},
        StringCase{"MismatchedQuotesKept", "[S]\nk=\"a'\n", "S", "k", "d", 64, "\"a'"},
        StringCase{"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "d", 64, "\""},
        StringCase{"OnlyOnePairRemoved", "[S]\nk=\"\"x\"\"\n", "S", "k", "d", 64, "\"x\""},
        StringCase{"FirstEqualsSplits", "[S]\nk=a=b\n", "S", "k", "d", 64, "a=b"},
        StringCase{"EmptyValueIsNotTheDefault", "[S]\nk=\n", "S", "k", "d", 64, ""},
        StringCase{"CutToSizeMinusOne", "[S]\nk=abcdef\n", "S", "k", "d", 4, "abc"},
        StringCase{"SizeOneGivesEmpty", "[S]\nk=abcdef\n", "S", "k", "d", 1, ""},
        StringCase{"DefaultCutToo", "[S]\n", "S", "k", "defaults", 3, "de"},
        StringCase{"NoFile", std::nullopt, "S", "k", "dflt", 64, "dflt"},
        StringCase{"NoSection", "[T]\nk=v\n", "S", "k", "dflt", 64, "dflt"},
        StringCase{"NoKey", "[S]\nj=v\n", "S", "k", "dflt", 64, "dflt"},
        StringCase{"NullDefaultIsEmpty", "[S]\n", "S", "k", nullptr, 64, ""},
        StringCase{"DefaultLosesTrailingSpaces", "", "S", "k", "  dflt  ", 64, "  dflt"},
        StringCase{"KeyOfAnotherSectionUnseen", "[S]\nj=1\n[T]\nk=v\n", "S", "k", "d", 64, "d"},
        StringCase{"KeyBeforeAnySectionUnseen", "k=v\n[S]\n", "S", "k", "d", 64, "d"},
        StringCase{"CommentIsNoKey", "[S]\n;k=v\n", "S", "k", "d", 64, "d"},
        StringCase{"LineWithoutEqualsIsNoKey", "[S]\nk\n", "S", "k", "d", 64, "d"},
        StringCase{"UnclosedHeaderIsNoSection", "[S\nk=v\n", "S", "k", "d", 64, "d"},
        StringCase{"LastBracketClosesName", "[a]b] \nk=v\n", "a]b", "k", "d", 64, "v"},
        StringCase{"DuplicateKeyFirstWins", "[S]\nk=1\nk=2\n", "S", "k", "d", 64, "1"},
        StringCase{"DuplicateSectionFirstWins", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "d", 64, "1"},
        StringCase{"SecondDuplicateSectionUnseen", "[S]\nk=1\n[S]\nj=2\n", "S", "j", "d", 64, "d"},
        StringCase{"MixedLineEndsAndNoFinalOne", "[S]\r\na=1\nb=2\rk=3", "S", "k", "d", 64, "3"},
        StringCase{"MixedLineEndsMiddleKey", "[S]\r\na=1\nk=2\rc=3", "S", "k", "d", 64, "2"},
        StringCase{"NulEndsTheValue", "[S]\nk=ab\0cd\nj=2\n"s, "S", "k", "d", 64, "ab"},
        StringCase{"NulLineDoesNotHideTheNext", "[S]\nk=ab\0cd\nj=2\n"s, "S", "j", "d", 64, "2"},
        StringCase{"NulBeforeEqualsLeavesNoKey", "[S]\nk\0=v\n"s, "S", "k", "d", 64, "d"},
        StringCase{"NulInHeaderLeavesNoSection", "[S\0]\nk=v\n"s, "S", "k", "d", 64, "d"}));

TEST_F(ProfileTest, NoBufferOrNoRoomCopiesNothing) {
  WriteFile("[S]\nk=v\n");
  char byte = '#';
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "d", &byte, 0, path().c_str()), 0u);
  EXPECT_EQ(byte, '#');
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "d", nullptr, 10, path().c_str()), 0u);
}

// Anything that is not a regular file must answer defaults at once: a reader that blocks on a
// pipe or reads /dev/zero without end would hang the host.
TEST_F(ProfileTest, NonRegularFilesReadAsMissing) {
  const std::string fifo = folder() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string paths[] = {folder(), fifo, "/dev/zero", "", folder() + "/no/such/file"};
  for (const std::string& p : paths) {
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "dflt", buffer, sizeof buffer, p.c_str()), 4u)
        << p;
    EXPECT_STREQ(buffer, "dflt") << p;
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("S", "k", -3, p.c_str())), -3) << p;
  }
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "dflt", nullptr, 0, nullptr), 0u);
}

// A settings file is never this large; refusing it keeps a reader's memory bounded, and the
// writer must not replace what it did not read.
TEST_F(ProfileTest, OversizedFileIsNeitherReadNorReplaced) {
  WriteFile("[S]\nk=v\n");
  const auto oversized = static_cast<std::uintmax_t>(65) << 20;
  fs::resize_file(path(), oversized);
  EXPECT_EQ(ReadString("S", "k", "dflt"), "dflt");
  EXPECT_EQ(WritePrivateProfileStringA("S", "k", "w", path().c_str()), FALSE);
  EXPECT_EQ(fs::file_size(path()), oversized);
  EXPECT_EQ(FolderEntries(folder()).size(), 1u);
}

// ---- listing names ----

TEST_F(ProfileTest, NullSectionListsSectionsAndNullKeyListsKeysOfTheFirstSection) {
  WriteFile("k=0\n[One]\na=1\n;c=1\nb=2\n[]\n[Two]\nc=3\n[one]\nd=4\n");
  EXPECT_EQ(ReadString(nullptr, nullptr, "d", 64), "One\0Two\0one\0"s);
  EXPECT_EQ(ReadString("ONE", nullptr, "d", 64), "a\0b\0"s);
  EXPECT_EQ(ReadString("None", nullptr, "d", 64), "");
}

TEST_F(ProfileTest, ListThatDoesNotFitEndsWithTwoNuls) {
  WriteFile("[S]\nalpha=1\nbeta=2\n");
  DWORD count = 0;
  std::string buffer(9, '#');
  count = GetPrivateProfileStringA("S", nullptr, "", buffer.data(), 9, path().c_str());
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(buffer, "alpha\0b\0\0"s);
  EXPECT_EQ(GetPrivateProfileStringA("S", nullptr, "", buffer.data(), 1, path().c_str()), 0u);
  EXPECT_EQ(buffer[0], '\0');
}

// Every buffer size from none to more than the whole list, for both list forms: a list cut short
// keeps size - 2 characters and ends with two NULs, whichever byte the cut falls on, and nothing
// is written past the buffer.
TEST_F(ProfileTest, ListFitsOrIsCutAtEveryBufferSize) {
  struct Size {
    DWORD size;
    std::string written;  // the buffer's first bytes afterwards; the rest stays as it was
    DWORD count;
  };
  const Size sizes[] = {
      {0, "", 0},
      {1, "\0"s, 0},
      {2, "\0\0"s, 0},
      {3, "a\0\0"s, 1},
      {4, "ab\0\0"s, 2},
      {5, "abc\0\0"s, 3},
      {6, "abcd\0\0"s, 4},  // "abcd" fills it exactly, and "x" still follows
      {7, "abcd\0\0\0"s, 5},
      {8, "abcd\0x\0\0"s, 7},
      {9, "abcd\0x\0\0"s, 7},
      {64, "abcd\0x\0\0"s, 7},
  };
  struct Form {
    const char* name;
    const char* file;
    const char* section;
  };
  const Form forms[] = {{"section names", "[abcd]\r\nk=1\r\n[x]\r\n", nullptr},
                        {"key names", "[S]\r\nabcd=1\r\nx=2\r\n", "S"}};
  for (const Form& form : forms) {
    WriteFile(form.file);
    for (const Size& c : sizes) {
      SCOPED_TRACE(std::string(form.name) + ", size " + std::to_string(c.size));
      std::string buffer(c.size + 16, '#');
      const DWORD count = GetPrivateProfileStringA(form.section, nullptr, "dflt", buffer.data(),
                                                   c.size, path().c_str());
      EXPECT_EQ(count, c.count);
      EXPECT_EQ(buffer.substr(0, c.written.size()), c.written);
      EXPECT_EQ(buffer.find_first_not_of('#', c.written.size()), std::string::npos)
          << "wrote past what the answer covers";
    }
  }
}

// ---- reading integers ----

struct IntCase {
  const char* name;
  std::optional<std::string> line;  // nullopt: no key
  int defaultValue;
  int expected;
  friend void PrintTo(const IntCase& c, std::ostream* out) { *out << c.name; }
};

class ProfileIntRead : public ProfileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileIntRead, ParsesALeadingDecimalNumber) {
  const IntCase& c = GetParam();
  WriteFile("[S]\r\n" + (c.line ? *c.line + "\r\n" : ""s) + "[T]\r\nk=99\r\n");
  const UINT got = GetPrivateProfileIntA("s", "K", c.defaultValue, path().c_str());
  EXPECT_EQ(static_cast<int>(got), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileIntRead,
    ::testing::Values(
        IntCase{"Plain", "k=128", 7, 128}, IntCase{"MinusOne", "k=-1", 7, -1},
        IntCase{"BlanksSignAndTrailingText", "k=  +12abc", 7, 12},
        IntCase{"NoDigitsIsZero", "k=abc", 7, 0}, IntCase{"SignWithoutDigitsIsZero", "k=-", 7, 0},
        IntCase{"BlankAfterSignIsZero", "k=- 3", 7, 0}, IntCase{"HexIsNotRead", "k=0x10", 7, 0},
        IntCase{"LeadingZeros", "k=007", 7, 7}, IntCase{"QuotedNumber", "k=\" -5\"", 7, -5},
        IntCase{"WrapsAt32Bits", "k=4294967295", 7, -1}, IntCase{"EmptyIsTheDefault", "k=", 7, 7},
        IntCase{"MissingIsTheDefault", std::nullopt, -9, -9}));

// ---- comparing ----

TEST(LstrcmpiA, ComparesIgnoringAsciiCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"FALSE", "false", 0}, {"TrUe", "TRUE", 0}, {"", "", 0},       {"abc", "abd", -1},
      {"ABD", "abc", 1},     {"ab", "abc", -1},   {"abc", "AB", 1},  {"\xE9", "\xC9", 1},
      {nullptr, nullptr, 0}, {nullptr, "a", -1},  {"a", nullptr, 1},
  };
  for (const Case& c : cases) {
    const int result = lstrcmpiA(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign)
        << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
  }
}

// ---- writing ----

struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file
  const char* section;
  const char* key;
  const char* value;
  std::optional<std::string> after;  // nullopt: still no file
  friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

class ProfileWrite : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyWhatItMust) {
  const WriteCase& c = GetParam();
  if (c.before)
    WriteFile(*c.before);
  EXPECT_EQ(WritePrivateProfileStringA(c.section, c.key, c.value, path().c_str()), TRUE);
  if (c.after) {
    EXPECT_EQ(ReadFile(), *c.after);
  } else {
    EXPECT_FALSE(fs::exists(path()));
  }
  EXPECT_EQ(FolderEntries(folder()).size(), c.after ? 1u : 0u) << "a temporary file was left";
}

const char kHandMade[] =
    "; settings written by hand\r\n"
    "[Other]\r\n"
    "Bitrate=64\r\n"
    "\r\n"
    "[Main]\r\n"
    "  Unknown = keep me  \r\n"
    "Key =  old value  \r\n"
    "; a note\r\n"
    "Last=1\r\n"
    "\r\n"
    "\r\n"
    "[Tail]\r\n"
    "x=y\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(
        WriteCase{"ReplacesInPlaceKeepingEveryOtherByte", kHandMade, "Main", "key", "new",
                  "; settings written by hand\r\n"
                  "[Other]\r\n"
                  "Bitrate=64\r\n"
                  "\r\n"
                  "[Main]\r\n"
                  "  Unknown = keep me  \r\n"
                  "Key =  new  \r\n"
                  "; a note\r\n"
                  "Last=1\r\n"
                  "\r\n"
                  "\r\n"
                  "[Tail]\r\n"
                  "x=y\r\n"},
        WriteCase{"AppendsAfterTheSectionsLastKey", kHandMade, "MAIN", "Added", "2",
                  "; settings written by hand\r\n"
                  "[Other]\r\n"
                  "Bitrate=64\r\n"
                  "\r\n"
                  "[Main]\r\n"
                  "  Unknown = keep me  \r\n"
                  "Key =  old value  \r\n"
                  "; a note\r\n"
                  "Last=1\r\n"
                  "Added=2\r\n"
                  "\r\n"
                  "\r\n"
                  "[Tail]\r\n"
                  "x=y\r\n"},
        WriteCase{"AppendsKeepingLfLineEnds", "[S]\na=1\n; note\n\n[T]\nb=2\n", "S", "c", "3",
                  "[S]\na=1\nc=3\n; note\n\n[T]\nb=2\n"},
        WriteCase{"AppendsAfterALastLineWithoutLineEnd", "[S]\r\na=1", "S", "c", "3",
                  "[S]\r\na=1\r\nc=3\r\n"},
        WriteCase{"AppendsUnderAnEmptySection", "[S]\n\n[T]\n", "S", "c", "3", "[S]\nc=3\n\n[T]\n"},
        WriteCase{"KeepsCrOnlyLineEnds", "[S]\ra=1\r", "S", "b", "2", "[S]\ra=1\rb=2\r"},
        WriteCase{"CreatesAMissingSectionAtTheEnd", "[T]\nb=2\n", "S", "c", "3",
                  "[T]\nb=2\n[S]\nc=3\n"},
        WriteCase{"CreatesASectionAfterAnUnendedLine", "[T]\nb=2", "S", "c", "3",
                  "[T]\nb=2\n[S]\nc=3\n"},
        WriteCase{"CreatesTheFileWithCrlf", std::nullopt, "S", "c", "3", "[S]\r\nc=3\r\n"},
        WriteCase{"FillsAnEmptyFile", "", "S", "c", "3", "[S]\r\nc=3\r\n"},
        WriteCase{"KeepsTheFilesSpellingOfNames", "[sEcT]\nKEY=1\n", "Sect", "key", "2",
                  "[sEcT]\nKEY=2\n"},
        WriteCase{"ReplacesTheFirstOfDuplicates", "[S]\nk=1\nk=2\n[S]\nk=3\n", "S", "k", "9",
                  "[S]\nk=9\nk=2\n[S]\nk=3\n"},
        WriteCase{"ReplacesAQuotedValueWhole", "[S]\nk=\"old\"\n", "S", "k", "new", "[S]\nk=new\n"},
        WriteCase{"ReplacesAnEmptyValue", "[S]\nk=\nj=1\n", "S", "k", "v", "[S]\nk=v\nj=1\n"},
        WriteCase{"KeepsWhatFollowsANul", "[S]\nk=ab\0cd\n"s, "S", "k", "new", "[S]\nk=new\0cd\n"s},
        WriteCase{"NullValueRemovesTheKeyLine", "[S]\r\na=1\r\nb=2\r\n", "S", "a", nullptr,
                  "[S]\r\nb=2\r\n"},
        WriteCase{"NullKeyRemovesTheSection", "[S]\na=1\n;c\n[T]\nb=2\n", "s", nullptr, nullptr,
                  "[T]\nb=2\n"},
        WriteCase{"RemovingFromNoFileCreatesNone", std::nullopt, "S", "a", nullptr, std::nullopt}));

TEST_F(ProfileTest, WrittenValuesReadBack) {
  ASSERT_EQ(WritePrivateProfileStringA("S", "text", "hello world", path().c_str()), TRUE);
  ASSERT_EQ(WritePrivateProfileStringA("S", "number", "-42", path().c_str()), TRUE);
  ASSERT_EQ(WritePrivateProfileStringA("T", "text", "other", path().c_str()), TRUE);
  ASSERT_EQ(WritePrivateProfileStringA("S", "TEXT", "again", path().c_str()), TRUE);
  EXPECT_EQ(ReadString("S", "text", ""), "again");
  EXPECT_EQ(ReadString("T", "text", ""), "other");
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("S", "number", 0, path().c_str())), -42);
  EXPECT_EQ(ReadFile(), "[S]\r\ntext=again\r\nnumber=-42\r\n[T]\r\ntext=other\r\n");
}

TEST_F(ProfileTest, ReplacementKeepsTheFilesPermissions) {
  WriteFile("[S]\nk=1\n");
  fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(WritePrivateProfileStringA("S", "k", "2", path().c_str()), TRUE);
  EXPECT_EQ(fs::status(path()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileTest, WritesThatCannotBeDoneAnswerFalse) {
  const std::string regularFile = folder() + "/plain";
  support::WriteFileBytes(regularFile, "not a folder");
  const std::string underFile = regularFile + "/test.ini";
  EXPECT_EQ(WritePrivateProfileStringA("S", "k", "v", underFile.c_str()), FALSE);
  EXPECT_EQ(WritePrivateProfileStringA("S", "k", "v", folder().c_str()), FALSE);
  EXPECT_EQ(WritePrivateProfileStringA("S", "k", "v", ""), FALSE);
  EXPECT_EQ(WritePrivateProfileStringA("S", "k", "v", nullptr), FALSE);
  EXPECT_EQ(WritePrivateProfileStringA(nullptr, "k", "v", path().c_str()), FALSE);
  EXPECT_EQ(support::ReadFileBytes(regularFile), "not a folder");
  EXPECT_EQ(FolderEntries(folder()), std::vector<std::string>{"plain"});
}

TEST_F(ProfileTest, FailedReplacementLeavesTheOldFileAndNoTemporary) {
  const std::string old = "; hand-made\r\n[S]\r\nk=" + std::string(4000, 'o') + "\r\n";
  WriteFile(old);
  {
    support::FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(WritePrivateProfileStringA("S", "k", std::string(5000, 'n').c_str(), path().c_str()),
              FALSE);
    EXPECT_EQ(WritePrivateProfileStringA("S", "new", "1", path().c_str()), FALSE);
  }
  EXPECT_EQ(ReadFile(), old);
  EXPECT_EQ(FolderEntries(folder()), std::vector<std::string>{"test.ini"});
}

// ---- junk ----

std::string Junk(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST_F(ProfileTest, TenMegabyteLineIsReadAndKeptWhole) {
  const std::string longValue(10u << 20, 'x');
  const std::string file = "[S]\r\nk=" + longValue + "\r\nj=5\r\n";
  WriteFile(file);
  DWORD count = 0;
  EXPECT_EQ(ReadString("S", "k", "d", 16, &count), std::string(15, 'x'));
  EXPECT_EQ(ReadString("S", "j", "d"), "5");
  ASSERT_EQ(WritePrivateProfileStringA("S", "j", "6", path().c_str()), TRUE);
  EXPECT_EQ(ReadFile(), "[S]\r\nk=" + longValue + "\r\nj=6\r\n");
}

TEST_F(ProfileTest, BinaryJunkAnswersWhatCanBeRead) {
  const std::string junk = Junk(1u << 20);
  WriteFile(junk);
  EXPECT_EQ(ReadString("S", "k", "dflt"), "dflt");
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("S", "k", 3, path().c_str())), 3);
  ReadString(nullptr, nullptr, "", 4096);

  WriteFile(junk + "\n[S]\nk=v\n" + junk);
  EXPECT_EQ(ReadString("S", "k", "dflt"), "v");
  ASSERT_EQ(WritePrivateProfileStringA("S", "k", "w", path().c_str()), TRUE);
  EXPECT_EQ(ReadFile(), junk + "\n[S]\nk=w\n" + junk);
}

TEST_F(ProfileTest, MillionsOfTinyLinesStayLinear) {
  std::string many;
  for (int i = 0; i < 1'000'000; ++i)
    many += "[]\n=\n";
  WriteFile(many + "[S]\nk=v\n");
  EXPECT_EQ(ReadString("S", "k", "d"), "v");
  EXPECT_EQ(ReadString(nullptr, nullptr, "d", 8), "S\0"s);
  ASSERT_EQ(WritePrivateProfileStringA("S", "k", "w", path().c_str()), TRUE);
  EXPECT_EQ(ReadFile(), many + "[S]\nk=w\n");
}

}  // namespace
