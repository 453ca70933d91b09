/*
 * Turns the arguments of the encode, settings, info and unwrap commands into option structures,
 * and throws UsageError for values or combinations it refuses. For each command, ParseArguments
 * matches the arguments against a table of OptionEntry rows and gives back the options found, as
 * ids with values, and the operands. A loop then stores the options one after another, so a later
 * single-valued option replaces an earlier one, while tags and pictures add up. In encode an
 * option is offered first to the settings handler, then to the raw handler, and last to the
 * general one, whose default branch takes whatever is left for a tag. Rules that span several
 * options run after the loop, when their order no longer matters.
 */
#include "commands/command_line.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "inputs/test_signal_input.h"
#include "option_parser.h"
#include "settings/usage_error.h"
#include "system/program_arguments.h"
#include "system/text_charset.h"
#include "tags/picture_field.h"

namespace player {
namespace {

// The ids are shared by the tables of all commands, and several spellings may carry one id.
// kTagFirst has to stay last: the values from it upwards are computed from TagField, so an id
// placed after it would collide with a tag.
enum OptionId {
  kHelp,
  kConfigDir,
  kQuality,
  kBitrate,
  kMinBitrate,
  kMaxBitrate,
  kLimit,
  kNoLimit,
  kHardLimit,
  kNoHardLimit,
  kLowpass,
  kCoupling,
  kNoCoupling,
  kOutput,
  kRiff,
  kQuiet,
  kVerbose,
  kForce,
  kJobs,
  kNoInputTags,
  kShow,
  kTestSignal,
  kComment,
  kPicture,
  kInputCharset,
  kResample,
  kDownmix,
  kManaged,
  kSerial,
  kNames,
  kNameRemove,
  kNameReplace,
  kRaw,
  kRawBits,
  kRawChannels,
  kRawRate,
  kRawEndianness,
  kIgnoreLength,
  kVersion,
  kTagFirst,  // one id per record text from here on
};

// TakeEncodeOption undoes this by subtracting kTagFirst from the id, so both sides have to use the
// same offset.
constexpr int TagOption(TagField field) {
  return kTagFirst + static_cast<int>(field);
}

constexpr OptionEntry kCommonOptions[] = {
    {"help", 'h', false, kHelp},
    {"config-dir", 0, true, kConfigDir},
};

// Shared by encode and settings. An id added here needs a case in TakeSettingsOption; without one,
// encode would pass it on until the default branch of TakeEncodeOption took it for a tag, and
// settings would drop it silently.
constexpr OptionEntry kSettingsOptions[] = {
    {"quality", 'q', true, kQuality},
    {"bitrate", 'b', true, kBitrate},
    {"min-bitrate", 'm', true, kMinBitrate},
    {"max-bitrate", 'M', true, kMaxBitrate},
    {"managed", 0, false, kManaged},
    {"limit-bitrate", 0, false, kLimit},
    {"no-limit-bitrate", 0, false, kNoLimit},
    {"hard-limit", 0, false, kHardLimit},
    {"no-hard-limit", 0, false, kNoHardLimit},
    {"lowpass", 0, true, kLowpass},
    {"coupling", 0, false, kCoupling},
    {"no-coupling", 0, false, kNoCoupling},
    {"riff", 0, false, kRiff},
};

// A new id below kTagFirst needs its own case in TakeRawOption or TakeEncodeOption, because the
// default branch there subtracts kTagFirst and would get a negative field. Rows with the same id
// are aliases, such as --no-input-tags and --discard-comments, or --tracknum and --track. A short
// name of 0 means the option has a long form only.
constexpr OptionEntry kEncodeOnlyOptions[] = {
    {"output", 'o', true, kOutput},
    {"quiet", 'Q', false, kQuiet},
    {"verbose", 'v', false, kVerbose},
    {"force", 'f', false, kForce},
    {"jobs", 'j', true, kJobs},
    {"no-input-tags", 0, false, kNoInputTags},
    {"discard-comments", 0, false, kNoInputTags},
    {"serial", 's', true, kSerial},
    {"names", 'n', true, kNames},
    {"name-remove", 'X', true, kNameRemove},
    {"name-replace", 'P', true, kNameReplace},
    {"raw", 'r', false, kRaw},
    {"raw-bits", 'B', true, kRawBits},
    {"raw-chan", 'C', true, kRawChannels},
    {"raw-rate", 'R', true, kRawRate},
    {"raw-endianness", 0, true, kRawEndianness},
    {"ignorelength", 0, false, kIgnoreLength},
    {"version", 'V', false, kVersion},
    {"test-signal", 0, true, kTestSignal},
    {"title", 't', true, TagOption(TagField::Title)},
    {"artist", 'a', true, TagOption(TagField::Artist)},
    {"album", 'l', true, TagOption(TagField::Album)},
    {"date", 'd', true, TagOption(TagField::Date)},
    {"tracknum", 'N', true, TagOption(TagField::TrackNumber)},
    {"track", 0, true, TagOption(TagField::TrackNumber)},
    {"genre", 'G', true, TagOption(TagField::Genre)},
    {"comment", 'c', true, kComment},
    {"picture", 0, true, kPicture},
    {"input-charset", 0, true, kInputCharset},
    {"resample", 0, true, kResample},
    {"downmix", 0, false, kDownmix},
};

constexpr OptionEntry kShowOption[] = {{"show", 0, false, kShow}};

// Copies the rows in the order of the groups, which is also the order in which OptionSpellings
// lists them.
std::vector<OptionEntry> Join(std::initializer_list<std::span<const OptionEntry>> groups) {
  std::vector<OptionEntry> table;
  for (auto group : groups)
    table.insert(table.end(), group.begin(), group.end());
  return table;
}

// Answers false for an option that is not a settings option.
bool TakeSettingsOption(const ParsedOption& option, SettingsEdits& edits, bool& riff) {
  switch (option.id) {
    case kQuality:
      edits.quality = ParseQuality(option.value);
      // A quality overrides a bitrate given before it, but not the other way round: "-b 128 -q 5"
      // ends with bitrate -1, while "-q 5 -b 128" keeps both the quality and the bitrate.
      edits.bitrate = -1;
      return true;
    case kBitrate:
      edits.bitrate = ParseBitrate(option.value);
      return true;
    case kMinBitrate:
      edits.minBitrate = ParseKbps("--min-bitrate", option.value);
      return true;
    case kMaxBitrate:
      edits.maxBitrate = ParseKbps("--max-bitrate", option.value);
      return true;
    case kManaged:
      edits.managed = true;
      return true;
    case kLimit:
      edits.bitrateLimit = true;
      return true;
    case kNoLimit:
      edits.bitrateLimit = false;
      return true;
    case kHardLimit:
      edits.hardLimit = true;
      return true;
    case kNoHardLimit:
      edits.hardLimit = false;
      return true;
    case kLowpass:
      edits.lowpass = ParseLowpass(option.value);
      return true;
    case kCoupling:
      edits.coupling = true;
      return true;
    case kNoCoupling:
      edits.coupling = false;
      return true;
    case kRiff:
      // This flag lives outside SettingsEdits, so it goes through the reference to the caller's
      // own options.
      riff = true;
      return true;
    default:
      return false;
  }
}

unsigned ParseJobs(const std::string& text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use and still reports success, so the end
  // has to be compared too: "4x" parses as 4 but leaves the x and is refused. Empty text, a sign,
  // a leading space and an overflowing number are refused as well.
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 1024) {
    throw UsageError("--jobs takes a number of parallel encodings from 1 to 1024, not '" + text +
                     "'");
  }
  return value;
}

double ParseTestSignalSeconds(const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The range tests are written as negated comparisons because from_chars accepts "nan", and
  // comparisons with NaN are false. A plain value < 0.001 would let it through; !(value >= 0.001)
  // refuses it. "inf" fails the upper bound.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= 0.001) ||
      !(value <= kTestSignalMaxSeconds)) {
    throw UsageError("--test-signal takes a length in seconds from 0.001 to " +
                     std::to_string(static_cast<int>(kTestSignalMaxSeconds)) + ", not '" + text +
                     "'");
  }
  return value;
}

std::uint32_t ParseResampleRate(const std::string& text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "44100" passes, "44.1" stops at the dot and is refused, and "999" is read whole but lies below
  // the range.
  if (error != std::errc() || end != text.data() + text.size() || value < 1000 || value > 768000) {
    throw UsageError("--resample takes a rate in Hz from 1000 to 768000, not '" + text + "'");
  }
  return value;
}

// oggenc's form: the field name, '=', and the value, which may hold '=' itself.
CommentField ParseCommentOption(const std::string& text) {
  const std::size_t equals = text.find('=');
  // The search finds the first '=', so "A=b=c" gives the name A and the value "b=c". The test for
  // npos has to come first, since substr would otherwise return the whole text as the name.
  if (equals == std::string::npos || !IsFieldName(text.substr(0, equals))) {
    throw UsageError(
        "--comment takes TAG=VALUE, a field name of printable ASCII characters (space to '}', "
        "no '=') before '=', not '" +
        text + "'");
  }
  // Only the value is converted from the command line's character set; the name has just been
  // checked to be plain ASCII.
  CommentField field{text.substr(0, equals), ArgumentToUtf8(text.substr(equals + 1))};
  // Readers take a picture field for what it says it is; a broken one spoils the stream for them.
  if (SameFieldName(field.name, kPictureFieldName) && !PictureTypeOf(field.value)) {
    throw UsageError("--comment " + field.name +
                     "= takes a FLAC picture block in base64, and this is no picture block; "
                     "--picture FILE makes one");
  }
  return field;
}

// Whole numbers in a range, for the options that take one.
std::uint32_t ParseWhole(const std::string& option, const std::string& text, std::uint64_t lowest,
                         std::uint64_t highest, const std::string& what) {
  // Parsed in 64 bits, so 4294967296 is read as it stands and then fails the range test. The
  // result is narrowed to 32 bits at the end, so callers must pass a highest value that fits in
  // them.
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest ||
      value > highest) {
    throw UsageError(option + " takes " + what + ", not '" + text + "'");
  }
  return static_cast<std::uint32_t>(value);
}

// oggenc takes a serial number as a C int, so a negative one names the same 32 bits.
std::uint32_t ParseSerial(const std::string& text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The comparisons are made in long long, so a negative value stays negative here. The cast below
  // then wraps modulo 2^32: -1 becomes 4294967295, the same serial as if that number had been
  // typed.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      value < INT32_MIN || value > UINT32_MAX) {
    throw UsageError("--serial takes a whole number from " + std::to_string(INT32_MIN) + " to " +
                     std::to_string(UINT32_MAX) + ", not '" + text + "'");
  }
  return static_cast<std::uint32_t>(value);
}

// Answers a pointer into texts, valid as long as texts is, or null for a field that has no text
// among them. The caller has to test for null.
std::optional<std::string>* NameTextOf(NameTexts& texts, TagField field) {
  switch (field) {
    case TagField::Artist:
      return &texts.artist;
    case TagField::Title:
      return &texts.title;
    case TagField::Album:
      return &texts.album;
    case TagField::TrackNumber:
      return &texts.track;
    case TagField::Date:
      return &texts.date;
    case TagField::Genre:
      return &texts.genre;
    default:
      return nullptr;
  }
}

// Creates the raw layout on first use and returns the same one afterwards. Any option that
// describes raw samples therefore switches raw input on by itself: "--raw-bits 24" needs no --raw
// beside it, and the other members keep RawLayout's defaults.
RawLayout& Raw(EncodeOptions& options) {
  if (!options.raw)
    options.raw.emplace();
  return *options.raw;
}

// -m and -M turn the bitrate limits on, as oggenc's do, unless the command line chose them.
void LimitsFollowTheRange(SettingsEdits& edits) {
  // Has to run after the option loop; inside it, the outcome would depend on whether -m came
  // before or after a limit option.
  if ((edits.minBitrate || edits.maxBitrate) && !edits.bitrateLimit && !edits.hardLimit)
    edits.bitrateLimit = true;
}

void NoOperands(const ParsedArguments& parsed, const char* command) {
  if (!parsed.operands.empty()) {
    throw UsageError(std::string(command) + " takes no file ('" + parsed.operands.front() + "')");
  }
}

// A table of its own, because unwrap takes no --config-dir. The ids are the ones the other
// commands use.
constexpr OptionEntry kUnwrapOptions[] = {{"help", 'h', false, kHelp},
                                          {"force", 'f', false, kForce}};

// Serves OptionSpellings, while the parse functions put their tables together themselves. A group
// added to a command has to go into both places, or the listed spellings and the accepted ones
// drift apart. An unknown command gets an empty table.
std::vector<OptionEntry> OptionTable(const std::string& command) {
  if (command == "encode")
    return Join({kCommonOptions, kSettingsOptions, kEncodeOnlyOptions});
  if (command == "settings")
    return Join({kCommonOptions, kSettingsOptions, kShowOption});
  if (command == "info")
    return Join({kCommonOptions});
  if (command == "unwrap")
    return Join({kUnwrapOptions});
  return {};
}

}  // namespace

namespace {

// --raw and the options that describe raw samples; false for any other option.
bool TakeRawOption(const ParsedOption& option, EncodeOptions& options) {
  switch (option.id) {
    case kRaw:
      Raw(options);
      break;
    case kRawBits:
      Raw(options).bits = ParseWhole("--raw-bits", option.value, 8, 32, "8, 16, 24 or 32");
      // The range test lets values such as 12 or 20 through; the remainder leaves just 8, 16, 24
      // and 32.
      if (Raw(options).bits % 8 != 0)
        throw UsageError("--raw-bits takes 8, 16, 24 or 32, not '" + option.value + "'");
      break;
    case kRawChannels:
      Raw(options).channels =
          ParseWhole("--raw-chan", option.value, 1, 255, "a channel count from 1 to 255");
      break;
    case kRawRate:
      Raw(options).rate =
          ParseWhole("--raw-rate", option.value, 1000, 768000, "a rate in Hz from 1000 to 768000");
      break;
    case kRawEndianness:
      Raw(options).bigEndian = ParseWhole("--raw-endianness", option.value, 0, 1,
                                          "0 for little-endian or 1 for big-endian") == 1;
      break;
    default:
      return false;
  }
  return true;
}

// An encode option that is not a setting of the module.
void TakeEncodeOption(const ParsedOption& option, EncodeOptions& options) {
  // Expects an option that TakeSettingsOption has already turned down. Raw options have to be
  // taken out here, before the switch, or its default branch would store them as tags.
  if (TakeRawOption(option, options))
    return;
  switch (option.id) {
    case kHelp:
      options.help = true;
      break;
    case kConfigDir:
      options.configDir = option.value;
      break;
    case kOutput:
      options.output = option.value;
      break;
    case kQuiet:
      options.quiet = true;
      break;
    case kVerbose:
      options.verbose = true;
      break;
    case kForce:
      options.force = true;
      break;
    case kJobs:
      options.jobs = ParseJobs(option.value);
      break;
    case kNoInputTags:
      options.inputTags = false;
      break;
    case kTestSignal:
      options.testSignalSeconds = ParseTestSignalSeconds(option.value);
      break;
    case kResample:
      options.resample = ParseResampleRate(option.value);
      break;
    case kDownmix:
      options.downmix = true;
      break;
    case kComment:
      // Comments and the record options such as --title go into the same list, so the tags keep
      // the order of the command line.
      options.tags.push_back(ParseCommentOption(option.value));
      break;
    case kPicture:
      options.pictures.push_back(option.value);
      break;
    case kVersion:
      options.version = true;
      break;
    case kSerial:
      options.serial = ParseSerial(option.value);
      break;
    case kNames:
      // The pattern is checked while the arguments are read, so a bad one is reported before
      // ParseEncodeOptions returns anything.
      if (std::optional<std::string> problem = NamePatternProblem(option.value))
        throw UsageError("--names: " + *problem);
      options.nameFormat = option.value;
      break;
    case kNameRemove:
      options.nameRemove = option.value;
      break;
    case kNameReplace:
      options.nameReplace = option.value;
      break;
    case kIgnoreLength:
      options.ignoreLength = true;
      break;
    case kInputCharset:
      if (!IsKnownCharset(option.value))
        throw UsageError("--input-charset: this system cannot convert from '" + option.value + "'");
      options.inputCharset = option.value;
      break;
    default: {
      // The command line arrives in the locale's character set.
      const auto field = static_cast<TagField>(option.id - kTagFirst);
      // Repeats add up in the tags but not in the name texts: "-a A -a B" gives two artist tags,
      // while the artist text for file names ends as B. The tag holds UTF-8, the name text the
      // bytes as they were typed.
      options.tags.push_back({RecordFieldName(field), ArgumentToUtf8(option.value)});
      // Names are made in the form file names take, which is the command line's own.
      if (std::optional<std::string>* text = NameTextOf(options.nameTexts, field))
        *text = option.value;
    }
  }
}

// What a command line of inputs and outputs cannot ask for together.
void CheckEncodeInputs(const EncodeOptions& options) {
  if (options.InputCount() == 0)
    throw UsageError("encode needs at least one input file, or --test-signal SECONDS");
  // Standard output can carry a single stream. Other values of -o pass this check whatever the
  // number of inputs.
  if (options.output && options.InputCount() > 1 && (*options.output == "-")) {
    throw UsageError("-o - writes one input only");
  }
  if (options.output && *options.output == "-" && options.riff) {
    throw UsageError(
        "--riff output needs a file: it is finished by writing its header at the start");
  }
  for (const std::string& input : options.inputs) {
    // Standard input has no file name from which an output name could be made, so either -o or a
    // --names pattern has to supply one.
    if (input == "-" && !options.output && !options.nameFormat)
      throw UsageError("reading standard input needs -o FILE");
  }
}

}  // namespace

EncodeOptions ParseEncodeOptions(std::span<const std::string> arguments) {
  const auto table = Join({kCommonOptions, kSettingsOptions, kEncodeOnlyOptions});
  ParsedArguments parsed = ParseArguments(arguments, table);
  EncodeOptions options;
  for (const ParsedOption& option : parsed.options) {
    // The settings handler has to be asked first, because TakeEncodeOption never turns an option
    // down.
    if (!TakeSettingsOption(option, options.settings, options.riff))
      TakeEncodeOption(option, options);
  }
  LimitsFollowTheRange(options.settings);
  options.inputs = std::move(parsed.operands);
  // Asking for help or the version needs no input file. Bad option values still throw in that
  // case, since the loop above has already run.
  if (!options.help && !options.version)
    CheckEncodeInputs(options);
  return options;
}

SettingsOptions ParseSettingsOptions(std::span<const std::string> arguments) {
  const auto table = Join({kCommonOptions, kSettingsOptions, kShowOption});
  ParsedArguments parsed = ParseArguments(arguments, table);
  SettingsOptions options;
  for (const ParsedOption& option : parsed.options) {
    // What is left after this can only be one of the three ids tested below, as the table holds no
    // others.
    if (TakeSettingsOption(option, options.settings, options.riff))
      continue;
    if (option.id == kHelp)
      options.help = true;
    if (option.id == kConfigDir)
      options.configDir = option.value;
    if (option.id == kShow)
      options.show = true;
  }
  LimitsFollowTheRange(options.settings);
  // Applies even with --help, so "settings --help x" is an error.
  NoOperands(parsed, "settings");
  return options;
}

InfoOptions ParseInfoOptions(std::span<const std::string> arguments) {
  ParsedArguments parsed = ParseArguments(arguments, kCommonOptions);
  InfoOptions options;
  for (const ParsedOption& option : parsed.options) {
    if (option.id == kHelp)
      options.help = true;
    if (option.id == kConfigDir)
      options.configDir = option.value;
  }
  // Without an operand the file member keeps its default; with more than one the command is
  // refused, even when --help is given.
  if (parsed.operands.size() > 1)
    throw UsageError("info takes at most one file");
  if (!parsed.operands.empty())
    options.file = parsed.operands.front();
  return options;
}

// Gives the long form of each row and, where there is one, the short form right after it, such as
// "--quality" and then "-q". Aliases appear as separate spellings, and an unknown command gives an
// empty list.
std::vector<std::string> OptionSpellings(const std::string& command) {
  std::vector<std::string> spellings;
  for (const OptionEntry& entry : OptionTable(command)) {
    spellings.push_back(std::string("--") + entry.longName);
    if (entry.shortName != 0)
      spellings.push_back(std::string("-") + entry.shortName);
  }
  return spellings;
}

UnwrapOptions ParseUnwrapOptions(std::span<const std::string> arguments) {
  ParsedArguments parsed = ParseArguments(arguments, kUnwrapOptions);
  UnwrapOptions options;
  for (const ParsedOption& option : parsed.options) {
    if (option.id == kHelp)
      options.help = true;
    if (option.id == kForce)
      options.force = true;
  }
  // Returns before the operands are counted, so "unwrap --help" works without files; input and
  // output then stay at their defaults.
  if (options.help)
    return options;
  if (parsed.operands.size() != 2)
    throw UsageError("unwrap takes two files: IN.wav OUT.ogg");
  // The order of the operands decides their roles: the first is read, the second written.
  options.input = parsed.operands[0];
  options.output = parsed.operands[1];
  return options;
}

}  // namespace player
