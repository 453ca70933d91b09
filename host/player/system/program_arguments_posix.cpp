#include "system/program_arguments.h"

#include "system/text_charset.h"

namespace player {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

// The command line arrives in the locale's character set.
std::string ArgumentToUtf8(const std::string& argument) {
  return AnsiToUtf8(argument);
}

}  // namespace player
