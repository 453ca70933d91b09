// A small table-driven command-line parser: long options (--name, --name=value), short ones
// (-x, -x value, -xvalue, grouped flags -ab), "--" to end the options, and "-" as an operand.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace player {

struct OptionEntry {
  const char* longName;
  char shortName;  // 0 when there is none
  bool takesValue;
  int id;
};

struct ParsedOption {
  int id;
  std::string spelling;  // as written, for messages
  std::string value;
};

struct ParsedArguments {
  std::vector<ParsedOption> options;  // in command-line order
  std::vector<std::string> operands;
};

// Throws UsageError for an unknown option or a missing value. A value may start with '-', so
// "-q -0.1" works.
ParsedArguments ParseArguments(std::span<const std::string> arguments,
                               std::span<const OptionEntry> table);

}  // namespace player
