#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>

#include "system/terminal.h"
#include "system/text_charset.h"

namespace player {

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

int StandardErrorColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  return 80;
}

void WriteStandardError(std::string_view text) {
  while (!text.empty()) {
    ssize_t put = write(STDERR_FILENO, text.data(), text.size());
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::string TextForOutput(const std::string& utf8) {
  return Utf8ToAnsi(utf8);
}

// The ANSI code page is the locale's character set here.
std::string AnsiTextForOutput(const std::string& ansi) {
  return ansi;
}

void WriteStandardOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// The names on the line are in the locale's character set, as the terminal shows them; the C
// library knows how wide each character of that set is.
std::string FitToColumns(std::string_view text, int columns) {
  std::mbstate_t state{};
  std::size_t at = 0;
  int used = 0;
  while (at < text.size()) {
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
    int width = 1;
    std::size_t step = 1;
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
      state = std::mbstate_t{};
    } else {
      step = length == 0 ? 1 : length;
      width = std::max(0, wcwidth(character));
    }
    if (used + width > columns)
      break;
    used += width;
    at += step;
  }
  return std::string(text.substr(0, at));
}

}  // namespace player
