/*
 * Sorts a command line into recognised options and plain operands, guided by a table the caller
 * supplies. Arguments are taken left to right, so both result lists keep the order typed, and a
 * repeated option appears once for each use. An unknown option or a missing or unwanted value
 * throws UsageError, so the caller gets no partial result.
 */
#include "option_parser.h"

#include <string_view>

#include "usage_error.h"

namespace player {
namespace {

const OptionSpec* FindLong(std::span<const OptionSpec> table, std::string_view name) {
  for (const OptionSpec& spec : table) {
    if (name == spec.longName)
      return &spec;
  }
  return nullptr;
}

const OptionSpec* FindShort(std::span<const OptionSpec> table, char name) {
  for (const OptionSpec& spec : table) {
    // A shortName of 0 marks an option without a short form, so it must not match even a zero
    // character.
    if (spec.shortName != 0 && spec.shortName == name)
      return &spec;
  }
  return nullptr;
}

}  // namespace

ParsedArguments ParseArguments(std::span<const std::string> arguments,
                               std::span<const OptionSpec> table) {
  ParsedArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Advances the loop's own index, so the value is not parsed again. It is taken even when it
    // begins with a dash.
    auto takeNext = [&](const std::string& spelling) {
      if (i + 1 >= arguments.size())
        throw UsageError(spelling + " needs a value");
      return arguments[++i];
    };
    if (argument == "--") {
      parsed.operands.insert(parsed.operands.end(), arguments.begin() + i + 1, arguments.end());
      break;
    }
    // An empty argument and a lone "-" are operands.
    if (argument.size() < 2 || argument[0] != '-') {
      parsed.operands.push_back(argument);
      continue;
    }
    if (argument[1] == '-') {
      std::string_view body = std::string_view(argument).substr(2);
      // Only the first '=' splits: "--x=a=b" has the value "a=b", and "--x=" has an empty value
      // rather than the next argument.
      auto equals = body.find('=');
      std::string name(body.substr(0, equals));
      const OptionSpec* spec = FindLong(table, name);
      if (spec == nullptr)
        throw UsageError("unknown option --" + name);
      std::string spelling = "--" + name;
      if (!spec->takesValue) {
        if (equals != std::string_view::npos)
          throw UsageError(spelling + " takes no value");
        parsed.options.push_back({spec->id, spelling, {}});
      } else if (equals != std::string_view::npos) {
        parsed.options.push_back({spec->id, spelling, std::string(body.substr(equals + 1))});
      } else {
        parsed.options.push_back({spec->id, spelling, takeNext(spelling)});
      }
      continue;
    }
    for (std::size_t k = 1; k < argument.size(); ++k) {
      const OptionSpec* spec = FindShort(table, argument[k]);
      std::string spelling = std::string("-") + argument[k];
      if (spec == nullptr)
        throw UsageError("unknown option " + spelling);
      if (!spec->takesValue) {
        parsed.options.push_back({spec->id, spelling, {}});
        continue;
      }
      // The rest of a cluster is the value, '=' included: if only n takes one, "-vn5" gives v,
      // then n with "5".
      std::string value = k + 1 < argument.size() ? argument.substr(k + 1) : takeNext(spelling);
      parsed.options.push_back({spec->id, spelling, value});
      break;
    }
  }
  return parsed;
}

}  // namespace player
