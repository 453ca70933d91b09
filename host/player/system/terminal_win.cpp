#include <windows.h>

#include <cstdio>
#include <string>

#include "system/terminal.h"
#include "system/utf16_win.h"
#include "tags/text_charset.h"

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

}  // namespace player
