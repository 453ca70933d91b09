/*
 * Prints what the encoder module says of itself or, given a file, what its Ogg data holds.
 * InspectFile feeds the same bytes in one pass to an inspector, which checks pages and Vorbis
 * headers, and to a census, which lists the logical streams. A first stream that is Vorbis is
 * described from the inspector's report and the others from the census. The exit status reflects
 * damage as well as errors, so a file can be shown in full and still give failure.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "encoding/plugin_host.h"
#include "encoding/progress_display.h"
#include "formats/byte_input.h"
#include "formats/input_error.h"
#include "inspection/inspected_input.h"
#include "inspection/ogg_inspector.h"
#include "inspection/ogg_streams.h"
#include "inspection/riff_ogg_file.h"
#include "system/module_loader.h"
#include "system/terminal.h"
#include "untouched_folder.h"

namespace player {
namespace {

void Line(const std::string& text) {
  WriteStandardOutput(text + "\n");
}

// The module's texts are in the ANSI code page, as every host text is.
std::string Text(const char* text) {
  // A text the module leaves null is shown as "(none)", since a null pointer cannot be made into a
  // string.
  return text != nullptr ? AnsiTextForOutput(text) : "(none)";
}

// Vorbis headers use zero or a negative number for a bitrate that is not set, shown here as "-".
// 128000 becomes "128.0 kbps".
std::string Kbps(long bitsPerSecond) {
  if (bitsPerSecond <= 0)
    return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f kbps", bitsPerSecond / 1000.0);
  return text;
}

int ShowModule(const InfoOptions& options) {
  // Must stand before the module: it notes the missing folders before loading can make them, and
  // being destroyed last it removes them after the module is gone.
  const UntouchedFolder untouched(options.configDir);
  PluginModule module(DefaultModulePath(), options.configDir);
  const VSSPluginInfo& info = module.info();
  char version[16];
  std::snprintf(version, sizeof version, "0x%04X", static_cast<unsigned>(info.version));
  Line("plug-in: " + Text(info.shortName));
  Line("  description: " + Text(info.description));
  Line("  version: " + std::string(version));
  Line("  author: " + Text(info.author));
  Line("  home page: " + Text(info.homePage));
  Line("classes: " + std::to_string(module.classes().size()));
  for (const EncoderClass& entry : module.classes()) {
    Line("  " + FourCCText(entry.fourCC) + "  ." + entry.extension + "  " +
         AnsiTextForOutput(entry.name));
  }
  return 0;
}

void ShowRiff(const RiffOggFile& riff, std::size_t fileSize) {
  char tag[8];
  std::snprintf(tag, sizeof tag, "0x%04X", riff.formatTag);
  Line("RIFF WAVE wrapper:");
  Line("  format tag: " + std::string(tag) + " (Ogg Vorbis)");
  Line("  channels: " + std::to_string(riff.channels));
  Line("  sample rate: " + std::to_string(riff.sampleRate) + " Hz");
  Line("  average bytes per second: " + std::to_string(riff.averageBytesPerSecond));
  Line("  block align: " + std::to_string(riff.blockAlign));
  Line("  bits per sample: " + std::to_string(riff.bitsPerSample));
  Line("  frames: " +
       (riff.factFrames ? std::to_string(*riff.factFrames) : std::string("(no fact chunk)")));
  Line("  data: " + std::to_string(riff.dataDeclared) + " bytes at byte " +
       std::to_string(riff.dataOffset));
  // InspectFile counts this same shortfall as damage, since the inspector sees only the bytes that
  // are there.
  if (riff.dataAvailable < riff.dataDeclared) {
    Line("  data cut short: the file holds only " + std::to_string(riff.dataAvailable) +
         " of them");
  }
  // The declared size and the real one stand side by side for the reader to compare; a difference
  // does not affect the exit status here.
  Line("  RIFF size: " + std::to_string(riff.layout.riffSize) + " (file " +
       std::to_string(fileSize) + " bytes)");
  if (!riff.infoTexts.empty()) {
    Line("  INFO texts:");
    for (const auto& [id, text] : riff.infoTexts)
      Line("    " + id + ": " + AnsiTextForOutput(text));
  }
}

// Lists each kind of damage found, separated by commas, or answers "none". `allowedPadding` is the
// number of zero bytes that may follow the last page without being mentioned.
std::string DamageText(const OggReport& report, std::uint64_t allowedPadding) {
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (report.damagedRuns > 0) {
    add(std::to_string(report.damagedRuns) + " damaged run(s) of bytes (CRC or framing errors, " +
        std::to_string(report.skippedBytes) + " bytes skipped)");
  }
  if (report.leadingBytes > 0)
    add(std::to_string(report.leadingBytes) + " bytes before the first page");
  // With a padding of 1, a single trailing zero byte passes, while a single nonzero byte or two
  // zero bytes are listed.
  if (report.trailingBytes > allowedPadding || !report.trailingZero) {
    add(std::to_string(report.trailingBytes) + " bytes after the last page");
  }
  if (report.sequenceGaps > 0)
    add(std::to_string(report.sequenceGaps) + " gap(s) in the page sequence");
  if (report.packetHoles > 0)
    add(std::to_string(report.packetHoles) + " hole(s) in the packet data");
  if (!report.endMarked)
    add("no end-of-stream page (the stream was cut short)");
  return text.empty() ? "none" : text;
}

void ShowVorbis(const OggReport& report, std::uint64_t allowedPadding) {
  Line("Ogg Vorbis stream:");
  if (!report.headerProblem.empty())
    Line("  problem: " + report.headerProblem);
  Line("  serial: " + std::to_string(report.serial));
  // A valid Vorbis header has at least one channel, so 0 means there are no header figures to
  // show.
  if (report.channels > 0) {
    Line("  Vorbis version: " + std::to_string(report.vorbisVersion));
    Line("  channels: " + std::to_string(report.channels));
    Line("  sample rate: " + std::to_string(report.rate) + " Hz");
    Line("  bitrate: nominal " + Kbps(report.bitrateNominal) + ", upper " +
         Kbps(report.bitrateUpper) + ", lower " + Kbps(report.bitrateLower));
  }
  Line("  vendor: " + TextForOutput(report.vendor));
  Line("  comments: " + std::to_string(report.comments.size()));
  for (const std::string& comment : report.comments)
    Line("    " + TextForOutput(comment));
  const double seconds = report.DurationSeconds();
  char duration[64];
  // The granule position of a Vorbis stream counts samples; a negative one, which stands for no
  // position, is printed as 0.
  std::snprintf(duration, sizeof duration, "%s (%.3f s, %lld samples)",
                FormatDuration(seconds).c_str(), seconds,
                static_cast<long long>(std::max<std::int64_t>(report.lastGranule, 0)));
  Line("  duration: " + std::string(duration));
  Line("  pages: " + std::to_string(report.pages) + " (" + std::to_string(report.streamBytes) +
       " bytes), audio packets: " + std::to_string(report.audioPackets));
  if (report.otherPages > 0)
    Line("  pages of other streams: " + std::to_string(report.otherPages));
  // Guards the division, as a stream without audio has no average. 480000 bytes in 30 seconds give
  // 480000 * 8 / 30 = 128000, shown as "128.0 kbps".
  if (seconds > 0)
    Line("  average bitrate: " + Kbps(std::lround(report.streamBytes * 8 / seconds)));
  Line("  end of stream: " + std::string(report.endMarked ? "yes" : "no"));
  Line("  damage: " + DamageText(report, allowedPadding));
}

std::string DurationText(double seconds) {
  // A negative length means that it could not be told; 0 is a real duration and is printed as
  // such.
  if (seconds < 0)
    return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%s (%.3f s)", FormatDuration(seconds).c_str(), seconds);
  return text;
}

// A stream the Vorbis inspector does not describe: another codec, or one chained or multiplexed
// beside the first.
void ShowStream(const LogicalStream& stream, std::size_t number, std::size_t count) {
  // `number` counts from 1. The first stream gets no label, because chained or multiplexed
  // describes a stream's place relative to those before it.
  Line("logical stream " + std::to_string(number) + " of " + std::to_string(count) + ": " +
       stream.codec +
       (number == 1      ? ""
        : stream.chained ? " (chained)"
                         : " (multiplexed)"));
  Line("  serial: " + std::to_string(stream.serial));
  for (const auto& [name, value] : stream.facts)
    Line("  " + name + ": " + value);
  if (stream.hasComments) {
    Line("  vendor: " + TextForOutput(stream.vendor));
    Line("  comments: " + std::to_string(stream.comments.size()));
    for (const std::string& comment : stream.comments)
      Line("    " + TextForOutput(comment));
  }
  Line("  duration: " + DurationText(stream.DurationSeconds()));
  Line("  pages: " + std::to_string(stream.pages) + " (" + std::to_string(stream.bytes) +
       " bytes)");
  Line("  end of stream: " + std::string(stream.endMarked ? "yes" : "no"));
}

int InspectFile(const std::string& path) {
  FileByteInput input(OpenForInspection(path));
  OggFileReader reader(input);
  OggInspector inspector;
  OggStreamCensus census;
  // Bytes handed to the inspectors, compared below with the size of the data chunk to find what
  // went unread.
  std::uint64_t inspected = 0;
  WalkedFile walked = reader.Walk([&](std::span<const std::uint8_t> piece) {
    inspector.Feed(piece);
    census.Feed(piece);
    inspected += piece.size();
    // Asks for more once a page has been found, or while the search is still within its limit. A
    // large input without Ogg data is therefore not searched to its end.
    return inspector.FoundPage() || inspector.LeadingBytes() < kOggSearchLimit;
  });
  // Thrown before the first line is printed. A RIFF file without a page goes on, so that its
  // wrapper can still be shown.
  if (!walked.riff && !inspector.FoundPage())
    throw InputError("not an Ogg file");
  OggReport report = inspector.Finish();
  bool damaged = false;
  if (walked.riff) {
    damaged = walked.riff->dataAvailable < walked.riff->dataDeclared;
    // A data chunk that showed no page early on was passed over unread from there.
    if (walked.riff->dataAvailable > inspected) {
      // With 10 MB available and 1 MB inspected, 9 MB are added. Nobody looked at their values, so
      // they cannot pass as zero padding and are listed as damage.
      report.trailingBytes += walked.riff->dataAvailable - inspected;
      report.trailingZero = false;
    }
  }
  const std::vector<LogicalStream> streams = census.Finish();
  Line("file: " + path);
  if (walked.riff)
    ShowRiff(*walked.riff, walked.size);
  // The wrapper counts a pad byte that evens out the Ogg data as part of the data chunk.
  const std::uint64_t allowedPadding = walked.riff ? 1 : 0;
  const bool vorbisFirst = !streams.empty() && streams.front().codec == "Vorbis";
  // Without any listed stream the Vorbis report is still shown, as it carries the header problem
  // and the damage found.
  if (vorbisFirst || streams.empty()) {
    ShowVorbis(report, allowedPadding);
  } else {
    Line("Ogg streams: " + std::to_string(streams.size()) + ", the first " + streams.front().codec +
         ", not Vorbis");
  }
  // Skips the stream ShowVorbis has described but keeps the numbering: of three streams, the rest
  // appear as 2 of 3 and 3 of 3.
  for (std::size_t i = vorbisFirst ? 1 : 0; i < streams.size(); ++i)
    ShowStream(streams[i], i + 1, streams.size());
  if (census.Unlisted() > 0)
    Line("further logical streams, not listed: " + std::to_string(census.Unlisted()));
  if (!vorbisFirst && !streams.empty()) {
    // What the Vorbis inspector found of the bytes holds for any codec; its packet checks do not.
    report.headerProblem.clear();
    report.packetHoles = 0;
    Line("damage: " + DamageText(report, allowedPadding));
    // A file whose first stream is not Vorbis gives the failure status even when its damage line
    // says "none".
    return kExitFailure;
  }
  // `damaged` adds the cut data chunk, which the report knows nothing about.
  return damaged || report.Damaged(allowedPadding) ? kExitFailure : 0;
}

}  // namespace

int RunInfoCommand(std::span<const std::string> arguments) {
  InfoOptions options = ParseInfoOptions(arguments);
  if (options.help) {
    std::fputs(CommandUsage("info").c_str(), stdout);
    return 0;
  }
  // Stands outside the try block, so errors from loading the module reach the caller instead of
  // becoming a message about a file.
  if (!options.file)
    return ShowModule(options);
  try {
    return InspectFile(*options.file);
  } catch (const std::exception& error) {
    // Sends out what standard output still buffers, so that the error message comes after it where
    // both share a terminal.
    std::fflush(stdout);
    WriteStandardError(FileMessage(*options.file, error.what()) + "\n");
    return kExitFailure;
  }
}

}  // namespace player
