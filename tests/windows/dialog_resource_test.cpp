// Dialog resource 102 as the built module holds it, read back through the system's resource
// calls and compared, field by field, with the template the Linux build shows its dialog from.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

#include "dialog/settings_dialog_template.h"

namespace {

std::string BinDir() {
  // An unset variable means the current directory, so the test can also be started from the folder
  // that holds the module.
  const char* dir = std::getenv("ROROVIDU_BIN_DIR");
  return dir != nullptr ? dir : ".";
}

// The template's texts are in code page 932 in this build; the resource's are UTF-16.
std::wstring Wide(const char* text) {
  // A missing text becomes an empty string, which is also what NameOrOrdinal returns for an empty
  // field, so the two compare equal.
  if (text == nullptr)
    return {};
  wchar_t units[256] = {};
  // With a length of -1 the count includes the terminator, so even an empty text gives 1. A result
  // of 0 means failure: bytes that are not CP932, or a text that does not fit in 256 units.
  const int count = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, -1, units, 256);
  EXPECT_GT(count, 0) << "not valid CP932: " << text;
  return units;
}

// Walks the words of an extended dialog template.
class TemplateReader {
 public:
  // Only a bare pointer is kept, without a length, so the caller must ask for the fields in
  // exactly the order in which the template stores them.
  explicit TemplateReader(const BYTE* at) : at_(at) {}
  WORD Word() { return Take<WORD>(); }
  DWORD Dword() { return Take<DWORD>(); }
  short Short() { return Take<short>(); }
  BYTE Byte() { return *at_++; }
  // A name or an ordinal; ordinals of the predefined classes come back as their names.
  std::wstring NameOrOrdinal() {
    // 0xFFFF announces an ordinal. It is only peeked at, because otherwise the first unit of a
    // string would be lost to Text().
    if (Peek() == 0xFFFF) {
      Word();
      const WORD ordinal = Word();
      const wchar_t* const kClasses[] = {L"BUTTON",  L"EDIT",      L"STATIC",
                                         L"LISTBOX", L"SCROLLBAR", L"COMBOBOX"};
      // Ordinal 0x82, for example, gives index 2, "STATIC".
      if (ordinal >= 0x80 && ordinal <= 0x85)
        return kClasses[ordinal - 0x80];
      return L"#" + std::to_wstring(ordinal);
    }
    return Text();
  }
  std::wstring Text() {
    std::wstring text;
    // The terminating zero is consumed too, so an empty field moves the reader on by one word.
    for (WORD unit = Word(); unit != 0; unit = Word())
      text.push_back(static_cast<wchar_t>(unit));
    return text;
  }
  // Alignment counts from the start of the template, not from the address: offset 70 moves on to
  // 72, and 72 stays.
  void AlignToDword(const BYTE* base) {
    while ((at_ - base) % 4 != 0)
      ++at_;
  }

 private:
  WORD Peek() const {
    WORD value;
    std::memcpy(&value, at_, sizeof value);
    return value;
  }
  template <typename T>
  T Take() {
    T value;
    // Copied rather than read through a cast pointer, since a DWORD in the template may follow a
    // string and so lie on an odd word.
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  const BYTE* at_;
};

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text)
    c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

TEST(DialogResource, IsTheTemplateInJapanese) {
  // Loaded as data only, so no code of the module runs.
  HMODULE module =
      LoadLibraryExA((BinDir() + "/RoRovidu.vss").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  const DialogTemplate& expected = rorovidu::SettingsDialogTemplate;
  HRSRC found =
      FindResourceExA(module, MAKEINTRESOURCEA(5) /* RT_DIALOG */,
                      MAKEINTRESOURCEA(rorovidu::kSettingsDialogResource), expected.language);
  ASSERT_NE(found, nullptr) << "no dialog 102 in language " << expected.language;
  const auto* base = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  ASSERT_NE(base, nullptr);

  TemplateReader read(base);
  EXPECT_EQ(read.Word(), 1) << "extended template";
  EXPECT_EQ(read.Word(), 0xFFFF);
  EXPECT_EQ(read.Dword(), 0u) << "help id";
  EXPECT_EQ(read.Dword(), expected.exStyle);
  EXPECT_EQ(read.Dword(), expected.style);
  const WORD count = read.Word();
  // This must stop the test, because the loop below takes its number of items from the expected
  // template and would otherwise read past the resource's last one.
  ASSERT_EQ(count, expected.items.size());
  EXPECT_EQ(read.Short(), expected.x);
  EXPECT_EQ(read.Short(), expected.y);
  EXPECT_EQ(read.Short(), expected.cx);
  EXPECT_EQ(read.Short(), expected.cy);
  EXPECT_EQ(read.NameOrOrdinal(), L"") << "no menu";
  EXPECT_EQ(read.NameOrOrdinal(), L"") << "the standard dialog class";
  EXPECT_EQ(read.Text(), Wide(expected.caption));
  EXPECT_EQ(read.Word(), expected.pointSize);
  EXPECT_EQ(read.Word(), expected.weight);
  EXPECT_EQ(read.Byte(), expected.italic);
  EXPECT_EQ(read.Byte(), expected.charset);
  EXPECT_EQ(read.Text(), Wide(expected.fontFace));

  for (const DialogItemTemplate& item : expected.items) {
    SCOPED_TRACE(item.id);
    // The strings of the previous item, or of the header, can end on any word, while each item
    // starts on a DWORD boundary.
    read.AlignToDword(base);
    EXPECT_EQ(read.Dword(), 0u) << "help id";
    EXPECT_EQ(read.Dword(), item.exStyle);
    EXPECT_EQ(read.Dword(), item.style);
    EXPECT_EQ(read.Short(), item.x);
    EXPECT_EQ(read.Short(), item.y);
    EXPECT_EQ(read.Short(), item.cx);
    EXPECT_EQ(read.Short(), item.cy);
    EXPECT_EQ(read.Dword(), static_cast<DWORD>(item.id));
    EXPECT_EQ(Upper(read.NameOrOrdinal()), Upper(Wide(item.windowClass)));
    EXPECT_EQ(read.NameOrOrdinal(), Wide(item.text));
    // A count of 0 also means there are no extra bytes to skip before the next item.
    EXPECT_EQ(read.Word(), 0) << "no creation data";
  }
  FreeLibrary(module);
}

}  // namespace
