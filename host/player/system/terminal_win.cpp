#include <windows.h>

#include <cstdio>
#include <string>

#include "system/terminal.h"
#include "system/text_charset.h"
#include "utf16_win.h"

namespace player {
namespace {

// The progress display clears its line with this sequence; older consoles show it as text.
constexpr std::string_view kClearLine = "\r\033[K";

HANDLE ErrorHandle() {
  return GetStdHandle(STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Asks the console to read escape sequences itself; false where it cannot.
bool ConsoleReadsSequences(HANDLE handle) {
  static const bool reads = [handle] {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) &&
           SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }();
  return reads;
}

std::string WithoutSequences(std::string_view text) {
  const std::string blank = "\r" + std::string(StandardErrorColumns() - 1, ' ') + "\r";
  std::string out;
  for (auto at = text.find(kClearLine); at != std::string_view::npos; at = text.find(kClearLine)) {
    out.append(text.substr(0, at));
    out.append(blank);
    text.remove_prefix(at + kClearLine.size());
  }
  out.append(text);
  return out;
}

void WriteConsole(HANDLE handle, std::string_view text) {
  const std::wstring wide = WideFromUtf8(text);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD put = 0;
    if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &put, nullptr) ||
        put == 0) {
      return;
    }
    rest.remove_prefix(put);
  }
}

void WriteBytes(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    DWORD put = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) ||
        put == 0) {
      return;
    }
    text.remove_prefix(put);
  }
}

}  // namespace

bool StandardErrorIsTerminal() {
  return IsConsole(ErrorHandle());
}

int StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(ErrorHandle(), &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 1)
      return columns;
  }
  return 80;
}

void WriteStandardError(std::string_view text) {
  HANDLE handle = ErrorHandle();
  if (!IsConsole(handle)) {
    // Redirected: the bytes as they are, UTF-8 like everything the program writes to files.
    WriteBytes(handle, text);
    return;
  }
  // The console shows UTF-16 whatever its code page, so file names keep every character.
  WriteConsole(handle, ConsoleReadsSequences(handle) ? std::string(text) : WithoutSequences(text));
}

// Texts are UTF-8 throughout, the file names from the wide command line included.
std::string TextForOutput(const std::string& utf8) {
  return utf8;
}

std::string AnsiTextForOutput(const std::string& ansi) {
  return AnsiToUtf8(ansi);
}

void WriteStandardOutput(std::string_view text) {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!IsConsole(handle)) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  // What the C library holds for the console goes out first, so the lines keep their order.
  std::fflush(stdout);
  WriteConsole(handle, text);
}

namespace {

// Windows has no wcwidth; these are the blocks of East Asian wide and full-width characters and
// of combining marks that names hold, after the Unicode East Asian Width property.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

bool IsCombining(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x3099 && c <= 0x309A) || (c >= 0xFE00 && c <= 0xFE0F);
}

}  // namespace

// Texts are UTF-8 here.
std::string FitToColumns(std::string_view text, int columns) {
  std::size_t at = 0;
  int used = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 1;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
      if ((next & 0xC0) != 0x80) {
        length = 1;  // no whole character: the byte alone
        c = lead;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    const int width = length == 1 ? 1 : IsWide(c) ? 2 : IsCombining(c) ? 0 : 1;
    if (used + width > columns)
      break;
    used += width;
    at += length;
  }
  return std::string(text.substr(0, at));
}

}  // namespace player
