// Resampling and downmixing through the program end to end: inputs made by sox, outputs read
// back by ffprobe.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "player/cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using playertest::Contains;
using playertest::Result;

// What ffprobe reports of an output. A field it doesn't report stays zero, which then fails the
// comparison with the expected value.
struct Probe {
  long rate = 0;
  int channels = 0;
  double seconds = 0;
};

class ConversionCli : public playertest::PlayerCli {
 protected:
  // Makes a sine of 440 Hz lasting 1.5 seconds, about 6 dB below full scale, with sox choosing the
  // file type by the name's extension. The tests check that length again in the encoded output, so
  // the two have to change together.
  std::string Sox(const std::string& name, int rate, int channels, int bits) {
    const std::string path = Path(name);
    Result made =
        RunTool({"sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b",
                 std::to_string(bits), path, "synth", "1.5", "sine", "440", "gain", "-6"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
  }

  // Reads the lines of the form key=value that ffprobe prints once its section wrappers are turned
  // off. They are matched by key, so their order doesn't matter.
  Probe ProbeOf(const std::string& path) {
    Result probe = RunTool({"ffprobe", "-v", "error", "-show_entries",
                            "stream=sample_rate,channels:format=duration", "-of",
                            "default=noprint_wrappers=1", path});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    Probe result;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);) {
      const std::string value = line.substr(line.find('=') + 1);
      // Searching backwards from position 0 can only match at the start of the line, so this is a
      // test for a prefix.
      if (line.rfind("sample_rate=", 0) == 0)
        result.rate = std::stol(value);
      if (line.rfind("channels=", 0) == 0)
        result.channels = std::stoi(value);
      if (line.rfind("duration=", 0) == 0)
        result.seconds = std::stod(value);
    }
    return result;
  }
};

TEST_F(ConversionCli, ResamplesAndDownmixesBeforeTheEncoderSeesThePcm) {
  struct Case {
    const char* input;
    int rate, channels, bits;
    std::vector<std::string> options;
    long outRate;
    int outChannels;
  };
  // The channel counts show the rule of the downmix: stereo becomes mono, six or eight channels
  // become stereo, and mono stays as it is even when the option is given.
  const Case cases[] = {
      {"high.flac", 96000, 2, 24, {"--resample", "48000"}, 48000, 2},
      {"low.aiff", 8000, 1, 16, {"--resample", "48000"}, 48000, 1},
      {"stereo.wav", 44100, 2, 16, {"--downmix"}, 44100, 1},
      {"surround.wav", 48000, 6, 16, {"--downmix"}, 48000, 2},
      {"seven.flac", 96000, 8, 24, {"--downmix", "--resample", "44100"}, 44100, 2},
      {"mono.wav", 44100, 1, 16, {"--downmix"}, 44100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string input = Sox(c.input, c.rate, c.channels, c.bits);
    // The whole input name is kept in front of the new extension, so inputs that differ only in
    // their type could not share an output.
    const std::string output = Path(std::string(c.input) + ".ogg");
    std::vector<std::string> arguments{"encode", "-o", output};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(input);
    Result result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectCleanDecode(output);
    const Probe probe = ProbeOf(output);
    EXPECT_EQ(probe.rate, c.outRate);
    EXPECT_EQ(probe.channels, c.outChannels);
    // Conversion must keep the playing time: one millisecond is 48 frames at 48000 Hz, so losing a
    // larger block at either end would show.
    EXPECT_NEAR(probe.seconds, 1.5, 0.001);
  }
}

// The settings file's managed bitrate is a wish for a size: where the library has no managed
// tuning for an input, the quality nearest that size encodes it, and a note says so.
TEST_F(ConversionCli, DefaultSettingsEncodeRatesManagedBitrateHasNoTuningFor) {
  struct Case {
    const char* input;
    int rate, channels;
    std::vector<std::string> options;
    bool noted;
  };
  // The rate that reaches the encoder decides, not the rate of the file: the last input has 44100
  // Hz, yet it gets the note because it is resampled to 8000. With -Q the same fallback happens
  // without a word.
  const Case cases[] = {
      {"96k.wav", 96000, 2, {}, true},
      {"8k.wav", 8000, 2, {}, true},
      {"8k-mono.wav", 8000, 1, {}, true},
      {"quiet.wav", 96000, 2, {"-Q"}, false},
      {"resampled.wav", 44100, 2, {"--resample", "8000"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string input = Sox(c.input, c.rate, c.channels, 16);
    const std::string output = Path(std::string(c.input) + ".ogg");
    std::vector<std::string> arguments{"encode", "-o", output};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(input);
    Result result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Contains(result.err, "managed bitrate has no tuning for 128 kbps"), c.noted)
        << result.err;
    EXPECT_EQ(Contains(result.err, "encoding at quality "), c.noted) << result.err;
    // The note must be the only line on the error output, and a quiet run must not print even one
    // line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.noted ? 1 : 0)
        << result.err;
    ExpectCleanDecode(output);
    EXPECT_NEAR(ProbeOf(output).seconds, 1.5, 0.001);
  }
}

// The quality chosen is the one whose nominal bitrate comes nearest: at 8 kHz even the highest
// quality stays below 128 kbps, and at 96 kHz the 44.1 kHz tuning's 128 kbps is quality 0.40.
TEST_F(ConversionCli, FallbackQualityIsTheNearestToTheSettingsBitrate) {
  struct Case {
    const char* input;
    int rate;
    const char* bitrate;  // in the settings file
    const char* quality;
  };
  // The two cases at 96000 Hz differ only in the configured bitrate. The quality moves from 0.40
  // to 0.00 with it, so a fixed fallback value would fail here.
  const Case cases[] = {
      {"8k.wav", 8000, "128", "quality 1.00"},
      {"96k.wav", 96000, "128", "quality 0.40"},
      {"96k-low.wav", 96000, "64", "quality 0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The settings file is written anew for each case, before the program starts and reads it.
    const std::string settings = std::string("[aotuvEncoder]\nBitrate=") + c.bitrate + "\n";
    playertest::WriteBytes(config_ + "/Encoder.cfg",
                           playertest::Bytes(settings.begin(), settings.end()));
    const std::string input = Sox(c.input, c.rate, 2, 16);
    Result result = Run({"encode", "-o", Path(std::string(c.input) + ".ogg"), input});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.err, std::string("encoding at ") + c.quality)) << result.err;
  }
}

TEST_F(ConversionCli, RefusalsSayWhatWouldWork) {
  // One command that must be refused: its exit code, the texts that must all appear in the error
  // output, and texts that must not.
  struct Case {
    const char* input;
    int rate;
    std::vector<std::string> options;
    int exitCode;
    std::vector<std::string> messages;
    std::vector<std::string> absent;
  };
  const std::vector<std::string> managed = {"managed bitrate has no tuning for", "-q 0.40"};
  // The exit codes tell two kinds of refusal apart: 1 where no tuning covers the bitrate at that
  // rate, 2 where an option's value is itself out of range.
  const Case cases[] = {
      // A bitrate given on the command line is a demand: it is refused, not replaced.
      {"96k.wav", 96000, {"-b", "128"}, 1, {"no tuning for", "-q 0.40", "--resample 48000"}, {}},
      {"8k.wav", 8000, {"-b", "128"}, 1, {"no tuning for", "-q 0.40", "from 48 to 84 kbps"}, {}},
      {"192k.wav", 192000, {"-b", "192"}, 1, {"no tuning for", "--resample 48000"}, {}},
      // The rate the user resampled to is not undone by the advice.
      {"44k.wav",
       44100,
       {"-b", "352", "--resample", "8000"},
       1,
       {"no tuning for 352 kbps at 8000 Hz", "-q 0.40", "from 48 to 84 kbps"},
       {"--resample 48000"}},
      {"44k-q.wav", 44100, {"-q", "5"}, 2, {"-0.10 to 1.00", "oggenc's -q 5 is -q 0.50 here"}, {}},
      {"48k.wav", 48000, {"--resample", "100"}, 2, {"--resample takes a rate in Hz"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string input = Sox(c.input, c.rate, 2, 16);
    const std::string output = Path(std::string(c.input) + ".ogg");
    std::vector<std::string> arguments{"encode", "-o", output};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(input);
    Result result = Run(arguments);
    // This check doesn't stop the case, so a wrong exit code still lets the messages be compared
    // and reported.
    EXPECT_EQ(result.exitCode, c.exitCode);
    for (const std::string& message : c.messages)
      EXPECT_TRUE(Contains(result.err, message)) << result.err;
    for (const std::string& message : c.absent)
      EXPECT_FALSE(Contains(result.err, message)) << result.err;
    // A refused command must not leave an output behind, not even an empty one, since a script
    // could take it for a result.
    EXPECT_FALSE(fs::exists(output));
  }
}

}  // namespace
