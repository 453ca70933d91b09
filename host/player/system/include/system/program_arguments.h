// The program's arguments as its commands read them.
#pragma once

#include <string>
#include <vector>

namespace player {

// The arguments after the program's name, in the form the file calls take: as given on POSIX
// systems, and in UTF-8 on Windows, which hands them over in UTF-16.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A text from the command line (a tag) in UTF-8.
std::string ArgumentToUtf8(const std::string& argument);

}  // namespace player
