/*
 * Pins down how the encode command line is read, edited into a settings record, refused, and
 * described in the help. Argument lists go through ParseEncodeOptions, and where settings matter
 * ApplySettingsEdits then lays the parsed edits over a VorbisEncParam, so parsing comes first and
 * the record changes second. Refusals arrive as UsageError and are matched by part of their text.
 * The remaining tests cover file naming from patterns and inputs, the settings listing, and the
 * agreement of the help with the bitrate table and the parser's option list.
 */
#include "commands/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/name_format.h"
#include "outputs/output_naming.h"
#include "settings/settings_edits.h"
#include "settings/settings_listing.h"
#include "settings/usage_error.h"
#include "settings_facts/bitrate_table.h"
#include "settings_facts/settings_file.h"

namespace {

using Args = std::vector<std::string>;

// As the settings file's reader gives it when there is no file.
VorbisEncParam DefaultRecord() {
  // The positions are FourCC, Size, Flags, Bitrate, Quality, LpfCutoff, MinBitrate, MaxBitrate.
  // Quality is in hundredths, so 40 is what -q 0.4 would store, and -1 as the cut-off is also what
  // --lowpass 0 gives. Rows below that leave a field alone expect these values back.
  return VorbisEncParam{0x57464241, 32, FlagChannelCoupling, 128, 40, -1, 48, 352};
}

// The record comes in by value, so one row's edits cannot leak into the next. A UsageError from
// either step passes through to the caller, which RefusalOf relies on.
VorbisEncParam Applied(const Args& arguments, VorbisEncParam record = DefaultRecord()) {
  player::EncodeOptions options = player::ParseEncodeOptions(arguments);
  player::ApplySettingsEdits(options.settings, record);
  return record;
}

// Catches just UsageError, so another kind of exception still fails the test. "(accepted)"
// contains none of the refusal texts looked for, so arguments that wrongly pass show up as a
// readable mismatch.
std::string RefusalOf(const Args& arguments, VorbisEncParam record = DefaultRecord()) {
  try {
    Applied(arguments, record);
  } catch (const player::UsageError& error) {
    return error.what();
  }
  return "(accepted)";
}

TEST(EncodeOptions, SettingsOptionsChangeTheLoadedRecord) {
  struct Case {
    Args arguments;
    VorbisEncParam expected;
  };
  const std::uint32_t coupling = FlagChannelCoupling;
  // Quality is rounded to hundredths: 0.999 becomes 100 and 0.504 becomes 50. A Bitrate of -1
  // marks quality mode, which -q sets and -b -1 sets too, the latter keeping the loaded quality of
  // 40. With --hard-limit given, -m and -M leave FlagBitrateLimit off, and --managed beside -b
  // changes no flag.
  const Case cases[] = {
      {{"-q", "0.5", "in.wav"}, {0x57464241, 32, coupling, -1, 50, -1, 48, 352}},
      {{"--quality=-0.1", "in.wav"}, {0x57464241, 32, coupling, -1, -10, -1, 48, 352}},
      {{"-q1", "in.wav"}, {0x57464241, 32, coupling, -1, 100, -1, 48, 352}},
      {{"-q", "0.999", "in.wav"}, {0x57464241, 32, coupling, -1, 100, -1, 48, 352}},
      {{"-q", "0.504", "in.wav"}, {0x57464241, 32, coupling, -1, 50, -1, 48, 352}},
      // The later of -q and -b decides the mode; -q's quality stays for quality mode.
      {{"-q", "0.6", "-b", "192", "in.wav"}, {0x57464241, 32, coupling, 192, 60, -1, 48, 352}},
      {{"-b", "192", "-q", "0.6", "in.wav"}, {0x57464241, 32, coupling, -1, 60, -1, 48, 352}},
      {{"-b", "-1", "in.wav"}, {0x57464241, 32, coupling, -1, 40, -1, 48, 352}},
      {{"-b", "96", "--min-bitrate", "64", "--max-bitrate", "128", "--hard-limit", "in.wav"},
       {0x57464241, 32, coupling | FlagHardLimit, 96, 40, -1, 64, 128}},
      {{"-b", "64", "--limit-bitrate", "--no-coupling", "--lowpass", "15000", "in.wav"},
       {0x57464241, 32, FlagBitrateLimit, 64, 40, 15000, 48, 352}},
      {{"--lowpass", "0", "in.wav"}, {0x57464241, 32, coupling, 128, 40, -1, 48, 352}},
      // A limit kept from the settings file follows a new bitrate, as the file's reader does.
      {{"-b", "352", "in.wav"}, {0x57464241, 32, coupling, 352, 40, -1, 48, 352}},
      // Any bitrate the encoder keeps, not only the dialog's steps.
      {{"-b", "100", "in.wav"}, {0x57464241, 32, coupling, 100, 40, -1, 48, 352}},
      {{"-b", "48", "in.wav"}, {0x57464241, 32, coupling, 48, 40, -1, 48, 352}},
      // oggenc's -m and -M turn the limits on; a limit option given says which.
      {{"-b", "96", "-m", "64", "in.wav"},
       {0x57464241, 32, coupling | FlagBitrateLimit, 96, 40, -1, 64, 352}},
      {{"-M", "200", "in.wav"},
       {0x57464241, 32, coupling | FlagBitrateLimit, 128, 40, -1, 48, 200}},
      {{"-m", "64", "-M", "160", "--hard-limit", "in.wav"},
       {0x57464241, 32, coupling | FlagHardLimit, 128, 40, -1, 64, 160}},
      {{"--managed", "-b", "160", "in.wav"}, {0x57464241, 32, coupling, 160, 40, -1, 48, 352}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // Comparing field by field names the one that differs, and the trace above adds the arguments
    // of the row.
    VorbisEncParam record = Applied(c.arguments);
    EXPECT_EQ(record.Flags, c.expected.Flags);
    EXPECT_EQ(record.Bitrate, c.expected.Bitrate);
    EXPECT_EQ(record.Quality, c.expected.Quality);
    EXPECT_EQ(record.LpfCutoff, c.expected.LpfCutoff);
    EXPECT_EQ(record.MinBitrate, c.expected.MinBitrate);
    EXPECT_EQ(record.MaxBitrate, c.expected.MaxBitrate);
    // No row edits these two, so they are held against constants rather than the row's own values.
    EXPECT_EQ(record.FourCC, 0x57464241u);
    EXPECT_EQ(record.Size, 32u);
  }
}

TEST(EncodeOptions, SwitchingToQualityModeDropsTheFilesLimits) {
  // Both limit flags are set and the range 96 to 160 surrounds the bitrate of 128, which gives
  // each edit below something to change.
  VorbisEncParam limited{
      0x57464241, 32, FlagChannelCoupling | FlagBitrateLimit | FlagHardLimit, 128, 40, -1, 96, 160};
  VorbisEncParam record = Applied({"-q", "0.3", "in.wav"}, limited);
  // Coupling alone survives. The limits need a bitrate, and as they came from the record they are
  // dropped quietly; the same limits asked for beside -q on the command line are refused, as the
  // next test shows.
  EXPECT_EQ(record.Flags, FlagChannelCoupling);
  // A bitrate below the file's lower limit pulls the limit down with it.
  record = Applied({"-b", "64", "in.wav"}, limited);
  // 64 lies below the record's 96, so the lower limit moves to 64, while 160 is still above the
  // bitrate and stays. A --min-bitrate above the bitrate on the command line is an error instead.
  EXPECT_EQ(record.MinBitrate, 64);
  EXPECT_EQ(record.MaxBitrate, 160);
}

TEST(EncodeOptions, RefusesValuesWithWhatWouldBeAccepted) {
  struct Case {
    Args arguments;
    // A part of the message is enough: the first row spells out the whole sentence, and its
    // neighbours check just the ending that quotes the bad value.
    const char* refusal;
  };
  // Many rows sit just past an edge: 47 is one below the lowest bitrate, 4294967296 is one more
  // than 32 unsigned bits hold, and 3601 is one second over the longest signal. "128k", "2s" and
  // "0,5" begin with a valid number, so a parser that stopped at the first odd character would let
  // them through. The nan rows matter because NaN compares false with both ends of a range.
  const Case cases[] = {
      {{"-b", "400", "in.wav"},
       "--bitrate takes a bitrate from 48 to 352 kbps for two channels (the encoder's range), or "
       "-1 for quality mode, not '400'"},
      {{"-b", "47", "in.wav"}, "not '47'"},
      {{"-b", "0", "in.wav"}, "not '0'"},
      {{"-b", "128k", "in.wav"}, "not '128k'"},
      {{"-q", "5", "in.wav"}, "--quality takes a value from -0.10 to 1.00"},
      {{"-q", "-0.2", "in.wav"}, "--quality takes a value from -0.10 to 1.00"},
      {{"-q", "0,5", "in.wav"}, "not '0,5'"},
      {{"-q", "nan", "in.wav"}, "not 'nan'"},
      {{"--lowpass", "50000", "in.wav"}, "--lowpass takes a cut-off in Hz up to 48000"},
      {{"--min-bitrate", "-5", "in.wav"}, "--min-bitrate takes a bitrate in kbps"},
      {{"-b", "128", "--min-bitrate", "200", "in.wav"},
       "--min-bitrate 200 is above the bitrate of 128 kbps"},
      {{"-b", "128", "--max-bitrate", "96", "in.wav"},
       "--max-bitrate 96 is below the bitrate of 128 kbps"},
      {{"-q", "0.4", "--hard-limit", "in.wav"}, "--limit-bitrate and --hard-limit need a bitrate"},
      {{"-q", "0.4", "-m", "64", "in.wav"}, "need a bitrate (-b KBPS)"},
      {{"-q", "0.4", "--managed", "in.wav"}, "need a bitrate (-b KBPS)"},
      {{"-s", "x", "in.wav"}, "--serial takes a whole number"},
      {{"-s", "4294967296", "in.wav"}, "--serial takes a whole number"},
      {{"-r", "-B", "12", "in.raw"}, "--raw-bits takes 8, 16, 24 or 32, not '12'"},
      {{"-r", "-C", "0", "in.raw"}, "--raw-chan takes a channel count from 1 to 255"},
      {{"-r", "-R", "10", "in.raw"}, "--raw-rate takes a rate in Hz from 1000 to 768000"},
      {{"--raw-endianness", "2", "in.raw"}, "--raw-endianness takes 0 for little-endian"},
      {{"-n", "%a-%x.ogg", "in.wav"}, "--names: '%x' stands for nothing"},
      {{"-n", "%a%", "in.wav"}, "--names: '%' stands for nothing"},
      {{"-j", "0", "in.wav"}, "--jobs takes a number"},
      {{"-q"}, "-q needs a value"},
      {{"--quiet=yes", "in.wav"}, "--quiet takes no value"},
      {{"--speed", "in.wav"}, "unknown option --speed"},
      {{"-x", "in.wav"}, "unknown option -x"},
      {{"-q", "0.4"}, "encode needs at least one input file"},
      {{"-"}, "reading standard input needs -o FILE"},
      {{"-o", "-", "a.wav", "b.wav"}, "-o - writes one input only"},
      {{"--riff", "-o", "-", "a.wav"}, "--riff output needs a file"},
      {{"--test-signal", "0"},
       "--test-signal takes a length in seconds from 0.001 to 3600, not '0'"},
      {{"--test-signal", "3601"}, "not '3601'"},
      {{"--test-signal", "2s"}, "not '2s'"},
      {{"--test-signal", "nan"}, "not 'nan'"},
      // The generated signal is an input like the files.
      {{"--test-signal", "2", "-o", "-", "a.wav"}, "-o - writes one input only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const std::string refusal = RefusalOf(c.arguments);
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  }
}

// oggenc's input and output options, read with oggenc's meanings.
TEST(EncodeOptions, ReadsOggencsInputAndNamingOptions) {
  // Values come in three spellings: as the next argument (-B 24), joined to a short option (-C1)
  // and after an equals sign (--raw-endianness=1). The -2 after -s is taken as its value although
  // it starts with a dash.
  player::EncodeOptions options = player::ParseEncodeOptions(Args{"-r",
                                                                  "-B",
                                                                  "24",
                                                                  "-C1",
                                                                  "-R",
                                                                  "8000",
                                                                  "--raw-endianness=1",
                                                                  "-s",
                                                                  "-2",
                                                                  "-n",
                                                                  "%a/%t.ogg",
                                                                  "-X",
                                                                  "/:",
                                                                  "-P",
                                                                  "_",
                                                                  "-a",
                                                                  "A/B",
                                                                  "-t",
                                                                  "T",
                                                                  "--ignorelength",
                                                                  "--discard-comments",
                                                                  "in.raw"});
  // The checks below dereference options.raw, so the test has to stop here if -r did not set it.
  ASSERT_TRUE(options.raw);
  EXPECT_EQ(options.raw->bits, 24u);
  EXPECT_EQ(options.raw->channels, 1u);
  EXPECT_EQ(options.raw->rate, 8000u);
  EXPECT_TRUE(options.raw->bigEndian);
  // A negative serial wraps into 32 unsigned bits: 4294967296 - 2 = 4294967294, which is
  // 0xFFFFFFFE.
  EXPECT_EQ(options.serial, 0xFFFFFFFEu);
  EXPECT_EQ(options.nameFormat, "%a/%t.ogg");
  EXPECT_EQ(options.nameTexts.artist, "A/B");
  // A text that was not given stays unset rather than empty, a difference that FormatName shows in
  // its result.
  EXPECT_EQ(options.nameTexts.album, std::nullopt);
  EXPECT_EQ(options.nameRemove, "/:");
  EXPECT_EQ(options.nameReplace, "_");
  EXPECT_TRUE(options.ignoreLength);
  // --discard-comments clears the same flag as --no-input-tags.
  EXPECT_FALSE(options.inputTags);
  // Standard input can be named by the pattern as well as by -o.
  EXPECT_NO_THROW(player::ParseEncodeOptions(Args{"-n", "%t.ogg", "-"}));

  const player::EncodeOptions defaults = player::ParseEncodeOptions(Args{"--raw", "in.raw"});
  ASSERT_TRUE(defaults.raw);
  // Without -B, -C, -R or an endianness, raw input is taken as 16-bit little-endian stereo at
  // 44100 Hz.
  EXPECT_EQ(defaults.raw->bits, 16u);
  EXPECT_EQ(defaults.raw->channels, 2u);
  EXPECT_EQ(defaults.raw->rate, 44100u);
  EXPECT_FALSE(defaults.raw->bigEndian);
  // -V parses with no input file, where "-q 0.4" alone is refused for lack of one.
  EXPECT_TRUE(player::ParseEncodeOptions(Args{"-V"}).version);
}

TEST(NameFormat, FillsThePatternAsOggencDoes) {
  struct Case {
    const char* pattern;
    const char* remove;
    const char* replace;
    const char* expected;
  };
  // The artist holds a slash and the title a colon, so the rows can tell characters of a text from
  // those of the pattern. Genre is set but empty, whereas album is left unset.
  player::NameTexts texts;
  texts.artist = "AC/DC";
  texts.title = "T: 1";
  texts.track = "07";
  texts.genre = "";
  // A character of remove found in a text is swapped for the one at the same position in replace,
  // or dropped if replace is shorter. With ":/" and "_" the colon becomes an underscore and the
  // slash goes, so "%a/%t" gives "ACDC/T_ 1"; the pattern's own slash stays. In the second row %l
  // and %d have no text and yield "(none)", while the empty genre for %g adds nothing.
  const Case cases[] = {
      {"%a - %t.ogg", "/", "", "ACDC - T: 1.ogg"},
      {"%n %t [%l] %d%g", "/", "", "07 T: 1 [(none)] (none)"},
      {"%a/%t", ":/", "_", "ACDC/T_ 1"},
      {"%a %t", "/:", "-", "AC-DC T 1"},
      {"100%% %a", "", "", "100% AC/DC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(player::FormatName(c.pattern, texts, c.remove, c.replace), c.expected);
  }
}

// Field names are what a Vorbis comment allows: printable ASCII from space to '}', no '='.
TEST(EncodeOptions, CommentNamesAreThoseTheErrorMessageNames) {
  // The name ends at the first '=', so "X=a=b" is the field X and its text may hold another '='. A
  // lone space counts as a name too.
  for (const char* accepted : {"MY FIELD=x", "A}=x", " =x", "X=a=b"}) {
    SCOPED_TRACE(accepted);
    EXPECT_NO_THROW(player::ParseEncodeOptions(Args{"-c", accepted, "in.wav"}));
  }
  // Each of these breaks one rule: an empty name, '~' as the character right after '}', bytes
  // above ASCII, a control character, and no '=' at all.
  for (const char* refused : {"=x", "~=x", "caf\xC3\xA9=x", "TAB\t=x", "NOEQUALS"}) {
    SCOPED_TRACE(refused);
    EXPECT_NE(RefusalOf({"-c", refused, "in.wav"})
                  .find("a field name of printable ASCII characters (space to '}', no '=')"),
              std::string::npos);
  }
}

TEST(EncodeOptions, ReadsOutputJobsTagsAndInputs) {
  // --title stores its text under the name "title", while -c keeps the field name as it was typed.
  player::EncodeOptions options =
      player::ParseEncodeOptions(Args{"-j4", "--quiet", "--riff", "-o", "out", "--title", "T", "-c",
                                      "COMMENT=", "--no-input-tags", "a.wav", "--", "-b", "-"});
  EXPECT_EQ(options.jobs, 4u);
  EXPECT_TRUE(options.quiet);
  EXPECT_TRUE(options.riff);
  EXPECT_FALSE(options.inputTags);
  EXPECT_EQ(options.output, "out");
  // An empty text given on the command line blanks the input's own; one not given leaves it.
  EXPECT_EQ(options.tags, (player::CommentFields{{"title", "T"}, {"COMMENT", ""}}));
  // After "--" everything is a file, even what looks like an option.
  EXPECT_EQ(options.inputs, (Args{"a.wav", "-b", "-"}));
}

TEST(EncodeOptions, TheTestSignalIsAnInputOfItsOwn) {
  player::EncodeOptions options = player::ParseEncodeOptions(Args{"--test-signal", "2.5"});
  // 2.5 and 0.5 are exact in binary, so comparing the doubles for equality holds.
  EXPECT_EQ(options.testSignalSeconds, 2.5);
  EXPECT_EQ(options.InputCount(), 1u);
  options = player::ParseEncodeOptions(Args{"a.wav", "--test-signal=0.5", "b.wav"});
  EXPECT_EQ(options.testSignalSeconds, 0.5);
  EXPECT_EQ(options.inputs, (Args{"a.wav", "b.wav"}));
  // Two files plus the signal make 3: the signal is counted although inputs lists just the files.
  EXPECT_EQ(options.InputCount(), 3u);
}

TEST(SettingsListing, WritesTheEightKeysInTheSettingsFilesOrder) {
  // Coupling is left out of the flags to get the one FALSE. Quality is printed as stored, in
  // hundredths, so -5 stays -5 and does not become -0.05.
  VorbisEncParam record{0x57464241, 32, FlagBitrateLimit | FlagHardLimit, 192, -5, 17000, 64, 256};
  EXPECT_EQ(player::FormatSettingsLines(record),
            "UseChannelCoupling=FALSE\n"
            "Bitrate=192\n"
            "Quality=-5\n"
            "LPF CutOff Freq=17000\n"
            "MinBitrate=64\n"
            "MaxBitrate=256\n"
            "UseBitrateLimit=TRUE\n"
            "UseHardLimit=TRUE\n");
}

// The help text is written out by hand; it has to offer what the module offers.
TEST(Usage, OffersTheModulesBitratesAndNamesItsSettingsFile) {
  // The ends of the range come from the table's second and last entries, so a change to either
  // without a matching change in the help text fails here.
  const std::string bitrates = "managed bitrate for two channels, any from " +
                               std::to_string(rorovidu::BitrateTable[1]) + " to " +
                               std::to_string(rorovidu::BitrateTable.back()) + "\n";
  const std::string usage = player::CommandUsage("encode");
  EXPECT_NE(usage.find(bitrates), std::string::npos) << usage;
  EXPECT_NE(usage.find(std::string("read ") + rorovidu::kSettingsFileName + " from DIR"),
            std::string::npos)
      << usage;
  // The general help says where the file lives, for every way of choosing the folder.
  const std::string general = player::UsageText();
  // The default folder depends on the platform, so the list of parts does too; the file name, the
  // option and the environment variable are expected on both.
  for (const std::string& part :
       {std::string(rorovidu::kSettingsFileName) + " in the settings folder",
        std::string("--config-dir DIR"), std::string("$ROROVIDU_CONFIG_DIR"),
#ifdef _WIN32
        std::string("%APPDATA%\\RoRovidu")
#else
        std::string("$XDG_CONFIG_HOME/rorovidu"), std::string("~/.config/rorovidu")
#endif
       }) {
    EXPECT_NE(general.find(part), std::string::npos) << part << "\n" << general;
  }
}

// The completion offers what a command's help lists, read the way the completion script reads
// it; so the options the parser takes and those the help lists must be the same.
TEST(Usage, ListsEveryOptionOfEveryCommand) {
  // The first group demands a line start, a space or a comma before the dash, so a hyphen inside a
  // word is not read as an option. The second holds the option itself: it needs a letter after the
  // dashes, which passes over "-1" and a bare "--", and it stops at an '=' or a digit.
  const std::regex listed("(^|[ ,])(--?[A-Za-z][A-Za-z-]*)");
  for (const char* command : {"encode", "settings", "info", "unwrap"}) {
    SCOPED_TRACE(command);
    const std::string usage = player::CommandUsage(command);
    // A help text may mention an option several times; the set keeps it once.
    std::set<std::string> offered;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
      for (std::sregex_iterator it(line.begin(), line.end(), listed), end; it != end; ++it)
        offered.insert((*it)[2].str());
    }
    const std::vector<std::string> spellings = player::OptionSpellings(command);
    // With an empty list the next loop would check nothing and pass.
    ASSERT_FALSE(spellings.empty());
    for (const std::string& spelling : spellings)
      EXPECT_TRUE(offered.count(spelling)) << spelling << " is not in the help of " << command;
    // Nor may the completion offer what the command would refuse.
    for (const std::string& spelling : offered) {
      // Together with the loop above, this makes the two sets equal; one direction alone would
      // miss an option dropped from the parser but still in the help.
      EXPECT_NE(std::find(spellings.begin(), spellings.end(), spelling), spellings.end())
          << spelling << " is in the help of " << command << " but no option of it";
    }
  }
}

// A name the program makes is spelt with the system's separator, whichever the input used.
std::string SystemSpelling(std::string path) {
#ifdef _WIN32
  // Lets the expected paths be written once with '/'; on other systems they are returned
  // unchanged.
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}

TEST(OutputNaming, ReplacesTheExtensionBesideTheInputOrInAFolder) {
  struct Case {
    std::string input;
    std::optional<std::string> folder;
    std::string expected;
  };
  // The extension runs from the last dot of the file name itself: "two.dots.aiff" loses just
  // ".aiff", the dot in "dotted.dir" is ignored, and the leading dot of ".hidden" starts a name,
  // not an extension. When a folder is given, the input's own folders are dropped, so
  // "music/song.wav" into "out" becomes "out/song.ogg".
  const Case cases[] = {
      {"song.flac", std::nullopt, "song.ogg"},
      {"music/album/01 song.wav", std::nullopt, "music/album/01 song.ogg"},
      {"no-extension", std::nullopt, "no-extension.ogg"},
      {".hidden", std::nullopt, ".hidden.ogg"},
      {"dotted.dir/track", std::nullopt, "dotted.dir/track.ogg"},
      {"two.dots.aiff", std::nullopt, "two.dots.ogg"},
      {"music/song.wav", "out", "out/song.ogg"},
      {"music/song.wav", "out/sub", "out/sub/song.ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(player::OutputPathFor(c.input, "ogg", c.folder), SystemSpelling(c.expected));
  }
  // Both sides go through the function, so the check does not depend on the separator it writes;
  // "." and "b/.." have to vanish for the two to match.
  EXPECT_EQ(player::NormalisedPath("a/./b/../song.ogg"), player::NormalisedPath("a/song.ogg"));
}

}  // namespace
