#include <cstdio>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "inspection/ogg_inspector.h"
#include "inspection/riff_ogg_file.h"
#include "inspection/whole_file.h"
#include "outputs/output_target.h"
#include "system/files.h"
#include "system/terminal.h"

namespace player {
namespace {

void Unwrap(const UnwrapOptions& options) {
  auto inputIdentity = IdentifyPath(options.input);
  auto outputIdentity = IdentifyPath(options.output);
  if (inputIdentity && outputIdentity && *inputIdentity == *outputIdentity) {
    throw std::runtime_error("the output " + options.output + " is the input itself");
  }
  const std::vector<std::uint8_t> bytes = ReadWholeFile(options.input);
  std::optional<RiffOggFile> riff = ReadRiffOggFile(bytes);
  if (!riff)
    throw std::runtime_error("this is no RIFF WAVE file");
  if (riff->dataAvailable < riff->dataDeclared) {
    throw std::runtime_error("the data chunk is cut short: it declares " +
                             std::to_string(riff->dataDeclared) + " bytes, the file holds " +
                             std::to_string(riff->dataAvailable));
  }
  std::span<const std::uint8_t> data(bytes.data() + riff->dataOffset, riff->dataAvailable);
  // The pad byte that evens out the chunk belongs to the wrapper, not to the stream.
  const std::uint64_t pages = LengthOfPages(data);
  if (pages == 0)
    throw std::runtime_error("the data chunk holds no Ogg page");
  const std::uint64_t dropped = data.size() - pages;
  if (dropped > 1 || (dropped == 1 && data.back() != 0)) {
    WriteStandardError(FileMessage(options.input, "left out " + std::to_string(dropped) +
                                                      " bytes after the last Ogg page") +
                       "\n");
  }
  OutputTarget output(options.output);
  output.file().WriteAll(data.data(), pages);
  output.Commit();
}

}  // namespace

int RunUnwrapCommand(std::span<const std::string> arguments) {
  UnwrapOptions options = ParseUnwrapOptions(arguments);
  if (options.help) {
    std::fputs(CommandUsage("unwrap").c_str(), stdout);
    return 0;
  }
  try {
    Unwrap(options);
  } catch (const std::exception& error) {
    WriteStandardError(FileMessage(options.input, error.what()) + "\n");
    return kExitFailure;
  }
  return 0;
}

}  // namespace player
