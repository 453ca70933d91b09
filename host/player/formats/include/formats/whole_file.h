// Reading a whole file into memory, for the commands that inspect one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player {

// Throws FileError.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

}  // namespace player
