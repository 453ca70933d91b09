/*
 * Builds the help and version texts of the command line program and returns them as strings,
 * printing nothing itself. CommandUsage looks a command up in a map of finished texts and falls
 * back to UsageText for a name without an entry. The longer texts are pieced together from shared
 * parts: the settings options appear under two commands, and the accepted input formats and the
 * default removed characters come from the headers that declare them. Platform differences are
 * settled by the preprocessor, so each build carries one wording for the settings folder.
 */
#include <map>
#include <string>

#include "commands/command_line.h"
#include "inputs/pcm_input.h"
#include "outputs/name_format.h"
#include "vorbis_build/vorbis_build.h"

#include <vorbis/codec.h>

#ifndef ROROVIDU_VERSION
// Used when the build passes no version of its own. A value given from outside has to be a quoted
// string literal too, because VersionText joins it to the literals around it at compile time; a
// bare 1.2 would not compile there.
#define ROROVIDU_VERSION "unknown"
#endif

namespace player {
namespace {

#ifdef _WIN32
// These are macros, not constants, because they are pasted between string literals inside the help
// texts. The doubled backslash prints as one, and %APPDATA% is shown to the reader as it stands,
// not expanded here.
#define ROROVIDU_SETTINGS_FOLDER "%APPDATA%\\RoRovidu"
#define ROROVIDU_SETTINGS_PLACE ROROVIDU_SETTINGS_FOLDER
#else
// The wording for running text that starts at the left margin, as in kGeneral. It breaks the line
// itself and closes its bracket, so the full stop that follows the macro there ends the sentence.
#define ROROVIDU_SETTINGS_PLACE "$XDG_CONFIG_HOME/rorovidu\n(~/.config/rorovidu without it)"
// The same place worded for the option table in kSettingsPart. The 25 spaces after the line break
// put the second line under the column where the option descriptions start, so they must change if
// that column moves.
#define ROROVIDU_SETTINGS_FOLDER \
  "$XDG_CONFIG_HOME/rorovidu,\n                         or ~/.config/rorovidu without it"
#endif

// The first half of what UsageText returns. It has to end with a line break, since the text from
// vorbis_build is appended directly behind it. A new command needs a line here as well as an entry
// in CommandTexts, because nothing derives one from the other.
constexpr const char* kGeneral =
    "usage: rorovidu COMMAND [options]\n"
    "\n"
    "Encodes audio files to Ogg Vorbis with the RoRovidu encoder module.\n"
    "\n"
    "commands:\n"
    "  encode [options] INPUT...   encode files (\"-\" reads standard input)\n"
    "  encode --test-signal SECONDS [options]\n"
    "                              encode a generated piece of music instead\n"
    "  settings --show [options]   print the settings an encoding would use\n"
    "  info [FILE]                 describe the encoder module, or an Ogg Vorbis file\n"
    "  unwrap IN.wav OUT.ogg       take the Ogg Vorbis stream out of a RIFF-wrapped file\n"
    "  help [COMMAND]              this text, or that of one command\n"
    "  -V, --version               the program's version and which libvorbis it encodes with\n"
    "\n"
    "The settings are kept in Encoder.cfg in the settings folder: --config-dir DIR, else\n"
    "$ROROVIDU_CONFIG_DIR, else " ROROVIDU_SETTINGS_PLACE
    ".\n"
    "\n"
    "Exit status: 0 when everything worked, 1 when a file failed, 2 for a wrong command line,\n"
    "130 after Ctrl-C.\n";

// Appended as the last part of both the encode and the settings text, so its wording must hold for
// either command. The closing paragraph describes what FallBackToQuality in
// encoding/encode_job.cpp does for a job whose modeGiven is false: it turns the bitrate off,
// clears both limit flags and encodes at the nearest quality. A change to that behaviour needs a
// change here.
constexpr const char* kSettingsPart =
    "settings for this run (the settings file stays as it is):\n"
    "  -q, --quality Q        quality mode, Q from -0.10 to 1.00 (0.40 is a good start);\n"
    "                         oggenc's -q counts from -1 to 10: its -q 4 is -q 0.40 here\n"
    "  -b, --bitrate KBPS     managed bitrate for two channels, any from 48 to 352\n"
    "                         (scaled for other channel counts), or -1 for quality\n"
    "                         mode; oggenc's -b alone encodes in quality mode near the\n"
    "                         bitrate, this one is oggenc's -b with --managed\n"
    "      --managed          taken for oggenc's sake: -b is always managed here\n"
    "  -m, --min-bitrate KBPS, -M, --max-bitrate KBPS\n"
    "                         the range for --limit-bitrate and --hard-limit; either\n"
    "                         turns --limit-bitrate on unless one of them is given\n"
    "      --limit-bitrate, --no-limit-bitrate\n"
    "      --hard-limit, --no-hard-limit\n"
    "      --lowpass HZ       low-pass cut-off, up to 48000; 0 leaves it to the encoder\n"
    "      --coupling, --no-coupling\n"
    "      --riff             RIFF-wrapped output (.wav) instead of plain Ogg Vorbis (.ogg)\n"
    "  -h, --help             this text\n"
    "      --config-dir DIR   read Encoder.cfg from DIR instead of the settings folder,\n"
    "                         $ROROVIDU_CONFIG_DIR or else " ROROVIDU_SETTINGS_FOLDER
    "\n"
    "\n"
    "oggenc's other options are taken with its meanings; -q and -b differ as said above,\n"
    "and its options for a skeleton stream, lyrics, UTF-8 arguments and advanced encoder\n"
    "settings are not taken.\n"
    "\n"
    "Without -q, -b or a limit on the command line, an input that managed bitrate has\n"
    "no tuning for (8 kHz, 96 kHz, ...) is encoded in quality mode at the quality\n"
    "nearest the settings' bitrate, and a note names it.\n";

// Maps a command's name to its complete help text. The map is built on the first call and lives
// until the program ends, so the returned reference stays valid and later calls cost no
// rebuilding. Building it this late also means that constants defined in other source files are
// read on first use, not during start-up, when their order of initialisation could matter.
const std::map<std::string, std::string>& CommandTexts() {
  // Neighbouring literals merge at compile time, but the named constants are joined with +, which
  // needs a std::string on one side; that is why the encode and settings entries open with one,
  // while info and unwrap are single literals. The keys must differ, as a map drops a second entry
  // with the same key without a word. The encode text holds bare percent signs such as %a, so it
  // must be written out as data and never passed to printf as the format.
  static const std::map<std::string, std::string> texts = {
      {"encode",
       std::string("usage: rorovidu encode [options] INPUT...\n"
                   "       rorovidu encode --test-signal SECONDS [options] [INPUT...]\n"
                   "\n") +
           kInputFormatsHelp +
           "Each output is written beside its input, named after it, unless -o says\n"
           "otherwise; it appears only once it is complete, and a failed or cancelled\n"
           "encoding leaves no file and changes no existing one.\n"
           "\n"
           "  -o, --output FILE      the output of a single input; a folder takes outputs\n"
           "                         of any number (a name ending in / is a folder, made\n"
           "                         with its parents if missing); \"-\" writes plain Ogg\n"
           "                         Vorbis to standard output (not with --riff, which\n"
           "                         needs to seek back)\n"
           "  -j, --jobs N           encode N files at once (default: one per processor)\n"
           "  -Q, --quiet            no progress display and, on a terminal, no summary\n"
           "  -v, --verbose          for each file its output, duration, size, bitrate and\n"
           "                         speed, and the count of encoded and failed files, also\n"
           "                         where standard error is no terminal (on one, always)\n"
           "  -f, --force            replace an existing output that is no Ogg Vorbis file,\n"
           "                         or is read-only (older Ogg Vorbis outputs are replaced\n"
           "                         without asking)\n"
           "  -t, --title TEXT   -a, --artist TEXT   -l, --album TEXT   -d, --date TEXT\n"
           "  -N, --tracknum TEXT (or --track)   -G, --genre TEXT\n"
           "                         the track's texts; an empty TEXT removes the input's\n"
           "  -c, --comment TAG=VALUE\n"
           "                         any field, repeatable (-c COMPOSER=... -c COMPOSER=...);\n"
           "                         it replaces the input's fields of that name\n"
           "      --picture FILE     add a PNG, JPEG or GIF image as the front cover\n"
           "      --no-input-tags, --discard-comments\n"
           "                         ignore the input file's own tags; by default every tag\n"
           "                         (Vorbis comments, ID3v2, WAV INFO, pictures) is kept\n"
           "  -n, --names PATTERN    name each output (no -o FILE) after the texts given\n"
           "                         with -a -t -l -N -d -G: %a %t %l %n %d %g, %% for %;\n"
           "                         a text not given reads (none), no extension is added,\n"
           "                         and folders the name holds are made, as with oggenc\n"
           "  -X, --name-remove CHARS\n"
           "                         characters taken out of those texts (default: " +
           kDefaultNameRemove +
           ")\n"
           "  -P, --name-replace CHARS\n"
           "                         what each of those becomes, in order; without one, it goes\n"
           "  -s, --serial N         the stream's serial number; each further input counts up\n"
           "  -r, --raw              every input is headerless PCM, little-endian signed\n"
           "                         (8-bit unsigned, as in WAV), laid out as:\n"
           "  -B, --raw-bits N       8, 16, 24 or 32 bits (default 16)\n"
           "  -C, --raw-chan N       channels (default 2)\n"
           "  -R, --raw-rate HZ      sample rate (default 44100)\n"
           "      --raw-endianness N 1 for big-endian samples, 0 for little (the default)\n"
           "      --ignorelength     a WAV's samples run to the end of the input, whatever\n"
           "                         its header declares (WAV streams over 4 GiB)\n"
           "  -V, --version          the program's version\n"
           "      --resample HZ      convert every input to this sample rate first\n"
           "      --downmix          stereo to mono, 3 to 8 channels (5.1, 7.1, ...) to stereo\n"
           "      --input-charset NAME\n"
           "                         the character set of WAV INFO texts that are not\n"
           "                         UTF-8 (default: the locale's), e.g. CP932\n"
           "      --test-signal SECONDS\n"
           "                         one more input: SECONDS (up to 3600) of generated\n"
           "                         music, 44.1 kHz stereo 16-bit, the same on every run,\n"
           "                         titled \"RoRovidu test signal\"; named test-signal.wav,\n"
           "                         so its output is test-signal.ogg (.wav with --riff)\n"
           "                         in the current folder unless -o says otherwise\n" +
           kSettingsPart},
      {"settings",
       std::string("usage: rorovidu settings --show [options]\n"
                   "\n"
                   "Prints the eight settings of Encoder.cfg as an encoding with the same options\n"
                   "would use them. Without --show it opens the settings dialog.\n"
                   "\n") +
           kSettingsPart},
      {"info",
       "usage: rorovidu info [--config-dir DIR] [FILE]\n"
       "\n"
       "Without a file: the encoder module's information record and class table. With one: the\n"
       "RIFF header and INFO texts of a wrapped file, the Vorbis headers and comments, duration,\n"
       "pages, average bitrate, and any damage (CRC failures, lost pages, a missing end).\n"
       "Streams of other codecs (Opus, FLAC, Speex, Theora) and every further stream,\n"
       "chained or multiplexed, are named with their basic facts.\n"
       "Exit status 1 when the stream is damaged or the first stream is no Ogg Vorbis stream.\n"
       "\n"
       "      --config-dir DIR   the settings folder the module is loaded with\n"
       "  -h, --help             this text\n"},
      {"unwrap",
       "usage: rorovidu unwrap [-f] IN.wav OUT.ogg\n"
       "\n"
       "Writes the Ogg Vorbis stream held in a RIFF-wrapped file as a plain .ogg file.\n"
       "IN.wav may be \"-\" for standard input, and OUT.ogg \"-\" for standard output\n"
       "(a file or a pipe, never a terminal).\n"
       "An existing OUT.ogg is replaced when it is Ogg Vorbis; anything else, or a\n"
       "read-only file, only with -f (--force).\n"
       "\n"
       "  -f, --force            replace any existing OUT.ogg\n"
       "  -h, --help             this text\n"},
  };
  return texts;
}

}  // namespace

// Gives two lines, for example "rorovidu unknown" when the build set no version, then "libvorbis:
// " with the library's own version string and the build description in brackets. The library is
// asked at run time, so the line names the libvorbis really linked, not the headers compiled
// against.
std::string VersionText() {
  return std::string("rorovidu " ROROVIDU_VERSION "\nlibvorbis: ") + vorbis_version_string() +
         " (" + vorbis_build::Description() + ")\n";
}

// Also serves as the answer of CommandUsage for names without a text of their own.
std::string UsageText() {
  return std::string(kGeneral) + vorbis_build::HelpText();
}

// The match is exact and case-sensitive: "info" gives its own text, while "help", "Info" and an
// empty name all give the general one. The caller gets a copy and may change it freely.
std::string CommandUsage(const std::string& command) {
  // Comparing this iterator with the end() of a second call is valid only because CommandTexts
  // returns the same map each time.
  auto found = CommandTexts().find(command);
  return found == CommandTexts().end() ? UsageText() : found->second;
}

}  // namespace player
