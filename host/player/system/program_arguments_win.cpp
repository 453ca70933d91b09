#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "system/program_arguments.h"
#include "utf16_win.h"

namespace player {

// The arguments main receives are in the ANSI code page, which cannot spell every file name;
// the wide command line can.
std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i)
    arguments.push_back(Utf8FromWide(wide[i]));
  if (wide != nullptr)
    LocalFree(wide);
  return arguments;
}

std::string ArgumentToUtf8(const std::string& argument) {
  return argument;
}

}  // namespace player
