#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <vorbis/codec.h>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "settings/usage_error.h"
#include "system/files.h"
#include "system/module_loader.h"
#include "system/program_arguments.h"
#include "system/terminal.h"
#include "vorbis_build/vorbis_build.h"

namespace {

using player::kExitUsage;

struct Command {
  const char* name;
  int (*run)(std::span<const std::string>);
};

constexpr Command kCommands[] = {
    {"encode", player::RunEncodeCommand},
    {"settings", player::RunSettingsCommand},
    {"info", player::RunInfoCommand},
    {"unwrap", player::RunUnwrapCommand},
};

int Run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    player::WriteStandardError(player::UsageText());
    return kExitUsage;
  }
  const std::string& first = arguments.front();
  if (first == "--help" || first == "-h" || first == "help") {
    if (arguments.size() > 1 &&
        std::none_of(std::begin(kCommands), std::end(kCommands),
                     [&](const Command& command) { return arguments[1] == command.name; })) {
      throw player::UsageError("help: there is no command '" + arguments[1] +
                               "'; the commands are encode, settings, info and unwrap");
    }
    std::fputs(
        (arguments.size() > 1 ? player::CommandUsage(arguments[1]) : player::UsageText()).c_str(),
        stdout);
    return 0;
  }
  if (first == "--version" || first == "-V" || first == "version") {
    std::fputs(player::VersionText().c_str(), stdout);
    return 0;
  }
  for (const Command& command : kCommands) {
    if (first == command.name)
      return command.run(std::span(arguments).subspan(1));
  }
  throw player::UsageError("unknown command '" + first + "'");
}

// Reports go through stdio's buffer, so a write that fails may show only when the buffer is
// flushed at the end; a report that never got out must not end as a success.
int FinishStandardOutput(int status) {
  const int earlier = errno;
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout))
    return status;
  // A failure inside an earlier write left its number behind, and nothing since has set another.
  const int error = errno != 0 ? errno : earlier != 0 ? earlier : EIO;
  player::WriteStandardError("rorovidu: cannot write standard output: " + player::ErrorText(error) +
                             "\n");
  return status != 0 ? status : player::kExitFailure;
}

int RunReportingErrors(const std::vector<std::string>& arguments) {
  try {
    return Run(arguments);
  } catch (const player::UsageError& error) {
    player::WriteStandardError(std::string("rorovidu: ") + error.what() +
                               "\nTry 'rorovidu help' for the commands and their options.\n");
    return kExitUsage;
  } catch (const std::exception& error) {
    player::WriteStandardError(std::string("rorovidu: ") + error.what() + "\n");
    return player::kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Tags reach the module in the locale's character set. Numbers stay in the C form, so that
  // "-q 0.5" means the same everywhere.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  const std::vector<std::string> arguments = player::ProgramArguments(argc, argv);
  return FinishStandardOutput(RunReportingErrors(arguments));
}
