// What each command of the program was asked to do, read from its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inputs/raw_input.h"
#include "outputs/name_format.h"
#include "settings/settings_edits.h"
#include "tags/comment_fields.h"

namespace player {

struct EncodeOptions {
  bool help = false;
  std::vector<std::string> inputs;          // "-" is standard input
  std::optional<double> testSignalSeconds;  // a generated input, before the files
  std::optional<std::string> output;        // a file, a folder, or "-" for standard output
  bool riff = false;
  bool quiet = false;
  bool verbose = false;  // the summary even where standard error is no terminal
  bool force = false;    // replace existing files that are no Ogg Vorbis, or read-only
  unsigned jobs = 0;     // 0: one per processor
  bool inputTags = true;
  std::optional<std::string> configDir;
  SettingsEdits settings;
  CommentFields tags;                 // in command-line order, UTF-8
  std::vector<std::string> pictures;  // image files added as pictures
  std::optional<std::string> inputCharset;
  std::optional<std::uint32_t> resample;  // Hz
  bool downmix = false;                   // of WAV INFO texts that are not UTF-8
  bool version = false;                   // -V: print the version and do nothing else
  std::optional<std::uint32_t> serial;    // of the first stream; each next one counts up
  std::optional<RawLayout> raw;           // --raw: every input is headerless PCM
  bool ignoreLength = false;              // a WAV's samples run to the end of the input
  // -n: output names made from the texts given on the command line, as oggenc makes them.
  std::optional<std::string> nameFormat;
  NameTexts nameTexts;
  std::string nameRemove = kDefaultNameRemove;
  std::string nameReplace;

  std::size_t InputCount() const { return inputs.size() + (testSignalSeconds ? 1 : 0); }
};

struct SettingsOptions {
  bool help = false;
  bool show = false;
  bool riff = false;
  std::optional<std::string> configDir;
  SettingsEdits settings;
};

struct InfoOptions {
  bool help = false;
  std::optional<std::string> file;
  std::optional<std::string> configDir;
};

struct UnwrapOptions {
  bool help = false;
  bool force = false;  // replace an existing output that is no Ogg Vorbis, or is read-only
  std::string input;
  std::string output;
};

// Each throws UsageError for arguments it cannot act on.
EncodeOptions ParseEncodeOptions(std::span<const std::string> arguments);
SettingsOptions ParseSettingsOptions(std::span<const std::string> arguments);
InfoOptions ParseInfoOptions(std::span<const std::string> arguments);
UnwrapOptions ParseUnwrapOptions(std::span<const std::string> arguments);

// Every spelling of every option the command takes ("--force", "-f"), for the help and the
// completion to be checked against.
std::vector<std::string> OptionSpellings(const std::string& command);

std::string UsageText();
// What --version prints: the program's version and the libvorbis it encodes with.
std::string VersionText();
std::string CommandUsage(const std::string& command);

}  // namespace player
