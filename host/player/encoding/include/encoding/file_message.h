// Messages about one file, in the form every command and every encoding uses: the program's
// name, the file (standard input by that name) and what happened to it.
#pragma once

#include <string>

namespace player {

std::string FileMessage(const std::string& file, const std::string& message);

}  // namespace player
