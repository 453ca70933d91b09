// The program's commands; each answers the exit status. UsageError and ModuleError reach the
// caller.
#pragma once

#include <span>
#include <string>

namespace player {

int RunEncodeCommand(std::span<const std::string> arguments);
int RunSettingsCommand(std::span<const std::string> arguments);
int RunInfoCommand(std::span<const std::string> arguments);
int RunUnwrapCommand(std::span<const std::string> arguments);

// Messages about one file, in the form every command uses.
std::string FileMessage(const std::string& file, const std::string& message);

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace player
