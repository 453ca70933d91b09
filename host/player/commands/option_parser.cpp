/*
 * Sorts command-line arguments into options and operands in one pass from left to right, looking
 * names up in the caller's table. Options come out as ids with their values still text, so their
 * meaning and range are for the caller to check. The first argument that does not fit ends the
 * parse with a UsageError.
 */
#include "option_parser.h"

#include <string_view>

#include "settings/usage_error.h"

namespace player {
namespace {

// Only the whole name matches; a shortened "--forc" is unknown.
const OptionEntry* FindLong(std::span<const OptionEntry> table, std::string_view name) {
  for (const OptionEntry& entry : table) {
    if (name == entry.longName)
      return &entry;
  }
  return nullptr;
}

const OptionEntry* FindShort(std::span<const OptionEntry> table, char name) {
  for (const OptionEntry& entry : table) {
    // An entry with no short form holds 0 and is passed over.
    if (entry.shortName != 0 && entry.shortName == name)
      return &entry;
  }
  return nullptr;
}

}  // namespace

ParsedArguments ParseArguments(std::span<const std::string> arguments,
                               std::span<const OptionEntry> table) {
  ParsedArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Moves the outer loop's index on, so the value is not parsed again as an argument, even if it
    // is "--" or starts with a dash.
    auto takeNext = [&](const std::string& spelling) {
      if (i + 1 >= arguments.size())
        throw UsageError(spelling + " needs a value");
      return arguments[++i];
    };
    if (argument == "--") {
      parsed.operands.insert(parsed.operands.end(), arguments.begin() + i + 1, arguments.end());
      break;
    }
    // A lone "-" and an empty argument are operands.
    if (argument.size() < 2 || argument[0] != '-') {
      parsed.operands.push_back(argument);
      continue;
    }
    if (argument[1] == '-') {
      std::string_view body = std::string_view(argument).substr(2);
      // Splits at the first "=", so a value may contain more of them. "--name=" gives an empty
      // value and does not take the next argument.
      auto equals = body.find('=');
      std::string name(body.substr(0, equals));
      const OptionEntry* entry = FindLong(table, name);
      if (entry == nullptr)
        throw UsageError("unknown option --" + name);
      std::string spelling = "--" + name;
      if (!entry->takesValue) {
        if (equals != std::string_view::npos)
          throw UsageError(spelling + " takes no value");
        parsed.options.push_back({entry->id, spelling, {}});
      } else if (equals != std::string_view::npos) {
        parsed.options.push_back({entry->id, spelling, std::string(body.substr(equals + 1))});
      } else {
        parsed.options.push_back({entry->id, spelling, takeNext(spelling)});
      }
      continue;
    }
    for (std::size_t k = 1; k < argument.size(); ++k) {
      const OptionEntry* entry = FindShort(table, argument[k]);
      std::string spelling = std::string("-") + argument[k];
      if (entry == nullptr)
        throw UsageError("unknown option " + spelling);
      if (!entry->takesValue) {
        parsed.options.push_back({entry->id, spelling, {}});
        continue;
      }
      // The rest of the group is the value: if f is a flag and q takes a value, "-fq5" gives f,
      // then q with "5". An "=" would be part of the value.
      std::string value = k + 1 < argument.size() ? argument.substr(k + 1) : takeNext(spelling);
      parsed.options.push_back({entry->id, spelling, value});
      break;
    }
  }
  return parsed;
}

}  // namespace player
