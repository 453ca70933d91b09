// The terminal the progress display draws on: standard error.
#pragma once

#include <string_view>

namespace player {

bool StandardErrorIsTerminal();
// Columns of the terminal; 80 when it does not say.
int StandardErrorColumns();
void WriteStandardError(std::string_view text);

}  // namespace player
