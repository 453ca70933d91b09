// What the four files of a Windows release carry besides their code: the system functions they
// import, which must all exist on Windows XP (the players of this kind ran there), headers that
// say so, and no debug information, which lies beside each file instead, named by its debug link.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "pe_image.h"
#include "pe_sections.h"
#include "windows_runtime/tick_count.h"

namespace {

const char* const kShippedFiles[] = {"RoRovidu.vss", "RKLibCore.dll", "RKAFLib.dll",
                                     "rorovidu.exe"};

std::string BinDir() {
  const char* dir = std::getenv("ROROVIDU_BIN_DIR");
  return dir != nullptr ? dir : ".";
}

std::string Upper(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct SystemFunction {
  const char* library;
  const char* function;
};

// Functions that came with Windows Vista or later. GetTickCount64 is the one the files imported,
// through the GCC thread runtime; the others are what that runtime and the C++ library reach for
// when they are built for a newer Windows, the first an update of the toolchain would bring in.
constexpr SystemFunction kVistaAndLater[] = {
    {"KERNEL32.DLL", "GetTickCount64"},
    {"KERNEL32.DLL", "InitializeConditionVariable"},
    {"KERNEL32.DLL", "SleepConditionVariableCS"},
    {"KERNEL32.DLL", "SleepConditionVariableSRW"},
    {"KERNEL32.DLL", "WakeConditionVariable"},
    {"KERNEL32.DLL", "WakeAllConditionVariable"},
    {"KERNEL32.DLL", "InitializeSRWLock"},
    {"KERNEL32.DLL", "AcquireSRWLockExclusive"},
    {"KERNEL32.DLL", "ReleaseSRWLockExclusive"},
    {"KERNEL32.DLL", "InitOnceExecuteOnce"},
    {"KERNEL32.DLL", "InitOnceBeginInitialize"},
    {"KERNEL32.DLL", "CreateSymbolicLinkW"},
    {"KERNEL32.DLL", "GetFinalPathNameByHandleW"},
    {"KERNEL32.DLL", "GetFileInformationByHandleEx"},
    {"KERNEL32.DLL", "SetFileInformationByHandle"},
    {"KERNEL32.DLL", "CompareStringEx"},
    {"KERNEL32.DLL", "LocaleNameToLCID"},
    {"KERNEL32.DLL", "GetSystemTimePreciseAsFileTime"},
};

TEST(ShippedFiles, ImportNothingWindowsXpLacks) {
  for (const char* file : kShippedFiles) {
    SCOPED_TRACE(file);
    const auto image = support::ReadPeImage(BinDir() + "/" + file);
    ASSERT_TRUE(image.has_value()) << "missing or no PE image";
    bool readKernel32 = false;
    for (const auto& library : image->imports) {
      readKernel32 = readKernel32 || Upper(library.library) == "KERNEL32.DLL";
      for (const auto& import : library.imports) {
        for (const SystemFunction& newer : kVistaAndLater) {
          EXPECT_FALSE(Upper(library.library) == newer.library && import.name == newer.function)
              << "imports " << library.library << "!" << import.name;
        }
      }
    }
    EXPECT_TRUE(readKernel32) << "no kernel32 imports read: the table was not understood";
  }
}

// Functions that came with Windows XP: a file importing one does not load on Windows 2000. The
// first two are what the thread library (winpthreads) imports today.
constexpr SystemFunction kXpAndLater[] = {
    {"KERNEL32.DLL", "AddVectoredExceptionHandler"},
    {"KERNEL32.DLL", "RemoveVectoredExceptionHandler"},
    {"KERNEL32.DLL", "GetModuleHandleExA"},
    {"KERNEL32.DLL", "GetModuleHandleExW"},
    {"KERNEL32.DLL", "GetNativeSystemInfo"},
    {"KERNEL32.DLL", "InitializeSListHead"},
    {"KERNEL32.DLL", "InterlockedPushEntrySList"},
    {"KERNEL32.DLL", "InterlockedPopEntrySList"},
    {"KERNEL32.DLL", "AttachConsole"},
    {"KERNEL32.DLL", "GetConsoleProcessList"},
    {"KERNEL32.DLL", "HeapSetInformation"},
    {"KERNEL32.DLL", "TzSpecificLocalTimeToSystemTime"},
};

// The files go together, so each header names the oldest Windows all of them load on: XP, whose
// functions they import and none after it. An older version there lets Windows 2000 start loading
// them only to fail on a missing import; a newer one makes XP refuse them outright.
TEST(ShippedFiles, HeadersNameWindowsXpTheOldestTheyLoadOn) {
  const std::pair<std::uint16_t, std::uint16_t> windowsXp{5, 1};
  bool needsXp = false;
  for (const char* file : kShippedFiles) {
    SCOPED_TRACE(file);
    const auto image = support::ReadPeImage(BinDir() + "/" + file);
    ASSERT_TRUE(image.has_value()) << "missing or no PE image";
    EXPECT_EQ(image->osVersion, windowsXp);
    EXPECT_EQ(image->subsystemVersion, windowsXp);
    for (const auto& library : image->imports) {
      for (const auto& import : library.imports) {
        for (const SystemFunction& newer : kXpAndLater) {
          needsXp =
              needsXp || (Upper(library.library) == newer.library && import.name == newer.function);
        }
      }
    }
  }
  // Once nothing needs XP any more, Windows 2000 (5.0) is the oldest and the headers should say so.
  EXPECT_TRUE(needsXp) << "no file imports a function Windows 2000 lacks";
}

// The debug link's checksum: CRC-32 as zlib and gdb compute it.
std::uint32_t Crc32(const std::string& bytes) {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes)
    crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

bool HasSection(const std::vector<support::PeSection>& sections, const std::string& name) {
  for (const auto& section : sections) {
    if (section.name == name)
      return true;
  }
  return false;
}

TEST(ShippedFiles, CarryNoDebugInformationButLinkTheFileThatHoldsIt) {
  for (const char* file : kShippedFiles) {
    SCOPED_TRACE(file);
    const auto sections = support::ReadPeSections(BinDir() + "/" + file);
    ASSERT_TRUE(sections.has_value()) << "missing or no PE image";
    std::string link;
    for (const auto& section : *sections) {
      EXPECT_NE(section.name.rfind(".debug", 0), 0u) << "debug section " << section.name;
      EXPECT_NE(section.name.rfind(".zdebug", 0), 0u) << "debug section " << section.name;
      EXPECT_NE(section.name[0], '/') << "a section name that the string table lacks";
      if (section.name == ".gnu_debuglink")
        link = section.contents;
    }
    ASSERT_FALSE(link.empty()) << "no .gnu_debuglink section";
    // The file name, its NUL, padding to four bytes, then the checksum, little-endian.
    const std::string name = link.substr(0, link.find('\0'));
    const std::size_t crcAt = (name.size() + 1 + 3) / 4 * 4;
    ASSERT_EQ(link.size(), crcAt + 4);
    EXPECT_EQ(name, std::string(file) + ".debug");
    std::uint32_t crc = 0;
    for (int i = 3; i >= 0; --i)
      crc = crc << 8 | static_cast<unsigned char>(link[crcAt + static_cast<std::size_t>(i)]);

    const std::string debugPath = BinDir() + "/" + name;
    const auto debugFile = support::ReadWholeFile(debugPath);
    ASSERT_TRUE(debugFile.has_value()) << "the linked file is missing: " << debugPath;
    EXPECT_EQ(Crc32(*debugFile), crc) << "the linked file is not the one split off";
    const auto debugSections = support::ReadPeSections(debugPath);
    ASSERT_TRUE(debugSections.has_value());
    EXPECT_TRUE(HasSection(*debugSections, ".debug_info")) << "the debug file holds no DWARF";
    EXPECT_TRUE(HasSection(*debugSections, ".debug_line"));
  }
}

// What the files call for GetTickCount64 on a system without it: milliseconds that never go
// back and that keep pace with the system's own count.
TEST(ShippedFiles, TickCountWithoutTheSystemsFunctionKeepsPace) {
  const ULONGLONG counterStart = RoroviduTickCountFromCounter();
  const ULONGLONG systemStart = GetTickCount64();
  ULONGLONG last = counterStart;
  for (int i = 0; i < 1000; ++i) {
    const ULONGLONG now = RoroviduTickCountFromCounter();
    ASSERT_GE(now, last);
    last = now;
  }
  Sleep(200);
  const ULONGLONG counted = RoroviduTickCountFromCounter() - counterStart;
  const ULONGLONG system = GetTickCount64() - systemStart;
  EXPECT_GE(counted, 150u);
  // The system's count moves in steps of up to 16 ms; a busy machine may add to both.
  EXPECT_LE(counted, system + 50u);
  EXPECT_GE(counted + 50u, system);
}

}  // namespace
