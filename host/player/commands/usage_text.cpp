#include <map>
#include <string>

#include "commands/command_line.h"
#include "inputs/pcm_input.h"
#include "vorbis_build/vorbis_build.h"

namespace player {
namespace {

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
    "  --version                   the program's version and which libvorbis it encodes with\n"
    "\n"
    "Exit status: 0 when everything worked, 1 when a file failed, 2 for a wrong command line,\n"
    "130 after Ctrl-C.\n";

constexpr const char* kSettingsPart =
    "settings for this run (the settings file stays as it is):\n"
    "  -q, --quality Q        quality mode, Q from -0.10 to 1.00 (0.40 is a good start)\n"
    "  -b, --bitrate KBPS     managed bitrate: 48 64 80 96 112 128 160 192 224 256 288 320 352,\n"
    "                         or -1 for quality mode\n"
    "      --min-bitrate KBPS, --max-bitrate KBPS\n"
    "                         the range for --limit-bitrate and --hard-limit\n"
    "      --limit-bitrate, --no-limit-bitrate\n"
    "      --hard-limit, --no-hard-limit\n"
    "      --lowpass HZ       low-pass cut-off, up to 48000; 0 leaves it to the encoder\n"
    "      --coupling, --no-coupling\n"
    "      --riff             RIFF-wrapped output (.wav) instead of plain Ogg Vorbis (.ogg)\n"
    "      --config-dir DIR   read Encoder.cfg from DIR\n";

const std::map<std::string, std::string>& CommandTexts() {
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
           "  -N, --tracknum TEXT   -G, --genre TEXT\n"
           "                         the track's texts; an empty TEXT removes the input's\n"
           "  -c, --comment TAG=VALUE\n"
           "                         any field, repeatable (-c COMPOSER=... -c COMPOSER=...);\n"
           "                         it replaces the input's fields of that name\n"
           "      --picture FILE     add a PNG, JPEG or GIF image as the front cover\n"
           "      --no-input-tags    ignore the input file's own tags; by default every tag\n"
           "                         (Vorbis comments, ID3v2, WAV INFO, pictures) is kept\n"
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
       "Exit status 1 when the stream is damaged or is no Ogg Vorbis stream.\n"},
      {"unwrap",
       "usage: rorovidu unwrap [-f] IN.wav OUT.ogg\n"
       "\n"
       "Writes the Ogg Vorbis stream held in a RIFF-wrapped file as a plain .ogg file.\n"
       "An existing OUT.ogg is replaced when it is Ogg Vorbis; anything else, or a\n"
       "read-only file, only with -f (--force).\n"},
  };
  return texts;
}

}  // namespace

std::string UsageText() {
  return std::string(kGeneral) + vorbis_build::HelpText();
}

std::string CommandUsage(const std::string& command) {
  auto found = CommandTexts().find(command);
  return found == CommandTexts().end() ? UsageText() : found->second;
}

}  // namespace player
