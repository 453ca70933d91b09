// The program's commands; each answers the exit status. UsageError and ModuleError reach the
// caller.
#pragma once

#include <span>
#include <string>

// The statuses the commands answer and the form of their messages about one file.
#include "encoding/file_message.h"
#include "system/exit_status.h"

namespace player {

int RunEncodeCommand(std::span<const std::string> arguments);
int RunSettingsCommand(std::span<const std::string> arguments);
int RunInfoCommand(std::span<const std::string> arguments);
int RunUnwrapCommand(std::span<const std::string> arguments);

}  // namespace player
