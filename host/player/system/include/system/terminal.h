// The terminal the progress display draws on (standard error), and standard output as the
// commands that describe things write to it.
#pragma once

#include <string>
#include <string_view>

namespace player {

bool StandardErrorIsTerminal();
// Columns of the terminal; 80 when it does not say.
int StandardErrorColumns();
void WriteStandardError(std::string_view text);
// The longest start of `text` that fills at most `columns` columns of the terminal, cut between
// whole characters: a wide (East Asian) character fills two, a combining one none, and a byte
// that starts no character of the terminal's set one.
std::string FitToColumns(std::string_view text, int columns);

// A text the program holds in UTF-8 (a tag, a name it made), ready for WriteStandardOutput: in the
// locale's character set on POSIX systems, as it is on Windows.
std::string TextForOutput(const std::string& utf8);
// The same for a text from a file in the ANSI code page (a RIFF INFO text).
std::string AnsiTextForOutput(const std::string& ansi);
// Through the C library's standard output; a Windows console is given UTF-16, which it shows
// whatever its code page.
void WriteStandardOutput(std::string_view text);

}  // namespace player
