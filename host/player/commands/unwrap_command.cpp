#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "formats/byte_input.h"
#include "formats/input_error.h"
#include "inspection/inspected_input.h"
#include "inspection/ogg_inspector.h"
#include "inspection/riff_ogg_file.h"
#include "outputs/output_target.h"
#include "outputs/replacement_check.h"
#include "system/files.h"
#include "system/terminal.h"

namespace player {
namespace {

constexpr std::size_t kCopyPiece = 64 * 1024;
// A pipe cannot be read twice, so what follows the last page found so far waits in memory until
// the next page shows it belongs to the stream; no sound stream has a gap anywhere near this.
constexpr std::size_t kMaxHeldFromPipe = std::size_t{16} << 20;

// The data chunk of a pipe goes out as its pages are found: each byte once a page ends after it.
class PipedPages {
 public:
  explicit PipedPages(const std::string& outputPath) : outputPath_(outputPath) {}

  void Take(std::span<const std::uint8_t> piece, std::uint64_t endOfPages) {
    held_.insert(held_.end(), piece.begin(), piece.end());
    if (endOfPages > heldFrom_) {
      const auto count = static_cast<std::size_t>(endOfPages - heldFrom_);
      if (!output_)
        output_.emplace(outputPath_);
      output_->file().WriteAll(held_.data(), count);
      held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
      heldFrom_ = endOfPages;
    }
    if (held_.size() > kMaxHeldFromPipe) {
      throw InputError("more than " + std::to_string(kMaxHeldFromPipe >> 20) +
                       " MiB of the data chunk hold no Ogg page");
    }
  }
  OutputTarget& output() { return *output_; }

 private:
  std::string outputPath_;
  std::vector<std::uint8_t> held_;
  std::uint64_t heldFrom_ = 0;  // where the held bytes start in the data chunk
  std::optional<OutputTarget> output_;
};

void CopyFromFile(ByteInput& input, std::uint64_t from, std::uint64_t length, File& out) {
  input.SeekTo(from);
  std::vector<std::uint8_t> piece(kCopyPiece);
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), length));
    const std::size_t got = input.Read(piece.data(), want);
    if (got == 0)
      throw InputError("the file became shorter while it was read");
    out.WriteAll(piece.data(), got);
    length -= got;
  }
}

bool OutputIsTerminal(const std::string& path) {
  if (path == "-")
    return File::StandardOutput().IsTerminal();
  return KindOfPath(path) == PathKind::Other && File::OpenExistingForWriting(path).IsTerminal();
}

File OpenInput(const std::string& path) {
  if (path != "-")
    return OpenForInspection(path);
  File input = File::StandardInput();
  if (!input.IsRegular() && !input.IsStream())
    throw InputError("standard input is a terminal; the wrapped file belongs in a file or a pipe");
  return input;
}

void Unwrap(const UnwrapOptions& options) {
  // As for encode -o -: a stream on a terminal shows as noise and may upset it.
  if (OutputIsTerminal(options.output)) {
    throw std::runtime_error(
        (options.output == "-" ? std::string("standard output") : options.output) +
        " is a terminal; Ogg Vorbis data belongs in a file or a pipe");
  }
  auto inputIdentity =
      options.input == "-" ? File::StandardInput().Identity() : IdentifyPath(options.input);
  auto outputIdentity =
      options.output == "-" ? File::StandardOutput().Identity() : IdentifyPath(options.output);
  if (inputIdentity && outputIdentity && *inputIdentity == *outputIdentity) {
    throw std::runtime_error("the output " + options.output + " is the input itself");
  }
  if (options.output != "-") {
    if (std::optional<std::string> refusal = ReplacementRefusal(options.output, options.force))
      throw std::runtime_error(*refusal);
  }
  FileByteInput input(OpenInput(options.input));
  OggFileReader reader(input);
  if (!reader.IsRiffWave())
    throw std::runtime_error("this is no RIFF WAVE file");
  // A regular file is read a second time for the pages once they are known to be there.
  const bool piped = !input.CanSeek();
  PipedPages pipedPages(options.output);
  OggInspector inspector;
  WalkedFile walked = reader.Walk([&](std::span<const std::uint8_t> piece) {
    inspector.Feed(piece);
    if (!inspector.FoundPage() && inspector.LeadingBytes() >= kOggSearchLimit)
      throw std::runtime_error("the data chunk holds no Ogg page");
    if (piped)
      pipedPages.Take(piece, inspector.EndOfPages());
    return true;
  });
  const RiffOggFile& riff = *walked.riff;
  if (riff.dataAvailable < riff.dataDeclared) {
    throw std::runtime_error("the data chunk is cut short: it declares " +
                             std::to_string(riff.dataDeclared) + " bytes, the file holds " +
                             std::to_string(riff.dataAvailable));
  }
  // The end of the input can still show pages, behind what is left of a cut one.
  const OggReport report = inspector.Finish();
  const std::uint64_t pages = inspector.EndOfPages();
  if (pages == 0)
    throw std::runtime_error("the data chunk holds no Ogg page");
  if (piped)
    pipedPages.Take({}, pages);
  // The pad byte that evens out the chunk belongs to the wrapper, not to the stream.
  const std::uint64_t dropped = report.trailingBytes;
  if (dropped > 1 || (dropped == 1 && !report.trailingZero)) {
    WriteStandardError(FileMessage(options.input, "left out " + std::to_string(dropped) +
                                                      " bytes after the last Ogg page") +
                       "\n");
  }
  if (piped) {
    pipedPages.output().Commit();
    return;
  }
  OutputTarget output(options.output);
  CopyFromFile(input, riff.dataOffset, pages, output.file());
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
