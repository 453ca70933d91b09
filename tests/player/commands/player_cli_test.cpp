// The rorovidu program run as a user runs it, with the encoder module beside it: what it writes
// must satisfy independent decoders, and what it refuses must leave no file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "inputs/test_signal_input.h"
#include "player/child_process.h"
#include "player/cli_fixture.h"
#include "player/wav_bytes.h"
#include "support/pcm_builder.h"

namespace {

using playertest::Bytes;
using playertest::Child;
using playertest::Contains;
using playertest::Decoded;
using playertest::DecodeWithVorbisfile;
using playertest::PlayerCli;
using playertest::ReadBytes;
using playertest::ReadText;
using playertest::Result;
using playertest::WriteBytes;
namespace fs = std::filesystem;

// Five layouts go through the default naming and come back through two decoders. Channels, rate
// and frame count must all survive, so a wrong reading of any container, sample width or channel
// count fails here.
TEST_F(PlayerCli, EncodesWavAndOtherFormatsIntoStreamsTheDecodersAccept) {
  struct Case {
    const char* name;
    int format;
    int channels;
    int rate;
  };
  // Six channels use the extensible WAV header, as the plain one has no place for a speaker
  // layout. The rates and sample types differ too, so no two cases take quite the same input path.
  const Case cases[] = {
      {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000},
      {"surround.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, 48000},
      {"pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000},
      {"pcm8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 32000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = MakeSndfile(c.name, c.format, c.channels, c.rate, 1.5);
    Result result = Run({"encode", input});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // With no -o the output lands beside the input and only the extension changes: pcm24.flac
    // becomes pcm24.ogg. The stems must therefore stay distinct, or two cases would meet on one
    // output name.
    const std::string output = Path(fs::path(c.name).stem().string() + ".ogg");
    ExpectCleanDecode(output);
    Decoded decoded = DecodeWithVorbisfile(output);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.rate, c.rate);
    // Vorbis codes in blocks, so the exact length depends on the end position stored in the
    // stream. The expected counts are 66150 frames at 44100 Hz, 72000 at 48000 Hz and 48000 at
    // 32000 Hz, with no padding heard at the end.
    EXPECT_EQ(decoded.frames, static_cast<std::int64_t>(1.5 * c.rate));
  }
}

// Sets the tags of a WAV against those of the command line. INAM competes with --title and must
// lose, IART has no rival and must survive, and the ICMT that follows the samples must not appear
// when an empty COMMENT is given.
TEST_F(PlayerCli, TagsOfTheInputAndOfTheCommandLineBecomeComments) {
  const Bytes pcm =
      support::PackSamples(support::SampleFormat::S16, support::MakeTones(2, 22050, 44100));
  // One LIST stands before the data chunk and one after it, so the file carries tags on both sides
  // of its samples.
  WriteBytes(Path("tagged.wav"),
             playertest::WavBuilder()
                 .chunk("fmt ", playertest::FormatBody(1, 2, 44100, 16))
                 .chunk("LIST",
                        playertest::InfoListBody({{"INAM", "File title"}, {"IART", "File artist"}}))
                 .chunk("data", pcm)
                 .chunk("LIST", playertest::InfoListBody({{"ICMT", "File comment"}}))
                 .build());
  Result result = Run({"encode", "--title", "Given title", "--album", "Given album", "--comment",
                       "COMMENT=", Path("tagged.wav")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> comments = DecodeWithVorbisfile(Path("tagged.ogg")).comments;
  EXPECT_NE(std::find(comments.begin(), comments.end(), "title=Given title"), comments.end());
  EXPECT_NE(std::find(comments.begin(), comments.end(), "artist=File artist"), comments.end());
  EXPECT_NE(std::find(comments.begin(), comments.end(), "album=Given album"), comments.end());
  for (const std::string& comment : comments)
    EXPECT_FALSE(Contains(comment, "File comment")) << comment;

  // The same file again, now with its own tags switched off. The search is for the bare word File,
  // which begins each of the three texts, so one check covers title, artist and comment.
  result = Run({"encode", "--no-input-tags", "-o", Path("bare.ogg"), Path("tagged.wav")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const std::string& comment : DecodeWithVorbisfile(Path("bare.ogg")).comments) {
    EXPECT_FALSE(Contains(comment, "File")) << comment;
  }
}

// Follows one wrapped stream from encode through info to unwrap, then compares the unwrapped bytes
// with the wrapper's data chunk. A plain PCM WAV at the end shows that unwrap goes by the format
// tag and not by the extension.
TEST_F(PlayerCli, RiffOutputCanBeInspectedAndUnwrapped) {
  const std::string input = MakeWav("song.wav", 2.0);
  Result result = Run({"encode", "--riff", "-o", Path("wrapped.wav"), "--title", "Wrapped", input});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  Result info = Run({"info", Path("wrapped.wav")});
  EXPECT_EQ(info.exitCode, 0) << info.out << info.err;
  // The title must show twice, as INAM from the RIFF wrapper and as title= from the Vorbis
  // comments inside, since the two are stored separately and either could be lost alone.
  EXPECT_TRUE(Contains(info.out, "format tag: 0x674F")) << info.out;
  EXPECT_TRUE(Contains(info.out, "frames: 88200")) << info.out;
  EXPECT_TRUE(Contains(info.out, "INAM: Wrapped")) << info.out;
  EXPECT_TRUE(Contains(info.out, "title=Wrapped")) << info.out;
  EXPECT_TRUE(Contains(info.out, "end of stream: yes")) << info.out;
  EXPECT_TRUE(Contains(info.out, "damage: none")) << info.out;

  Result unwrap = Run({"unwrap", Path("wrapped.wav"), Path("plain.ogg")});
  ASSERT_EQ(unwrap.exitCode, 0) << unwrap.err;
  EXPECT_EQ(unwrap.err, "");
  ExpectCleanDecode(Path("plain.ogg"));
  EXPECT_EQ(DecodeWithVorbisfile(Path("plain.ogg")).frames, 88200);
  // The plain stream is the data chunk itself, without the wrapper's pad byte.
  const Bytes wrapped = ReadBytes(Path("wrapped.wav"));
  const Bytes plain = ReadBytes(Path("plain.ogg"));
  // The size is read as a little-endian number from bytes 62 to 65, and the stream starts at byte
  // 66. These are fixed offsets: any change to the chunks written before the data moves them, and
  // this test must then change too.
  const std::uint32_t dataSize =
      wrapped[62] | wrapped[63] << 8 | wrapped[64] << 16 | wrapped[65] << 24;
  // The declared size may count one pad byte that keeps the chunk even, so a stream of 1001 bytes
  // may stand in a chunk declared as 1002. The comparison below runs over the plain stream's
  // length and so never reaches that byte.
  EXPECT_TRUE(plain.size() == dataSize || plain.size() + 1 == dataSize);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), wrapped.begin() + 66));

  Result notWrapped = Run({"unwrap", input, Path("nothing.ogg")});
  EXPECT_EQ(notWrapped.exitCode, 1);
  EXPECT_TRUE(Contains(notWrapped.err, "holds no Ogg Vorbis stream (format tag 0x0001)"))
      << notWrapped.err;
  // The refusal has to come before an output is left behind, so a failed unwrap must not even
  // leave an empty file.
  EXPECT_FALSE(fs::exists(Path("nothing.ogg")));
}

// The generated signal needs no input file, so its outputs take a fixed stem and the extension of
// their class. The plain stream is then measured against the generator itself, and the wrapped one
// is checked through info.
TEST_F(PlayerCli, EncodesTheBuiltInTestSignalIntoBothClasses) {
  Result plain = Run({"encode", "--test-signal", "2", "-o", work_});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  Result riff = Run({"encode", "--riff", "--test-signal", "2", "-o", work_});
  ASSERT_EQ(riff.exitCode, 0) << riff.err;
  // Both runs write into the same folder, and the exact listing also shows that neither left a
  // temporary file there.
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"test-signal.ogg", "test-signal.wav"}));

  ExpectCleanDecode(Path("test-signal.ogg"));
  Decoded decoded = DecodeWithVorbisfile(Path("test-signal.ogg"));
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.channels, 2);
  EXPECT_EQ(decoded.rate, 44100);
  EXPECT_EQ(decoded.frames, 88200);
  EXPECT_NE(
      std::find(decoded.comments.begin(), decoded.comments.end(), "title=RoRovidu test signal"),
      decoded.comments.end());
  EXPECT_NE(std::find(decoded.comments.begin(), decoded.comments.end(), "artist=RoRovidu"),
            decoded.comments.end());
  // What the encoder heard was the signal itself: the level comes back within a decibel.
  auto generated = player::MakeTestSignalInput(2);
  // Two seconds at 44100 Hz are 88200 frames, and a frame of two 16-bit channels takes 4 bytes, so
  // the buffer is 352800 bytes.
  Bytes pcm(4 * 88200);
  ASSERT_EQ(generated->Read(pcm.data(), pcm.size()), pcm.size());
  double sum = 0;
  for (std::size_t i = 0; i < pcm.size(); i += 2) {
    // The two bytes are joined low byte first, and the cast to 16 bits brings the sign back: 0x00
    // 0x80 gives 0x8000, which becomes -32768 and so -1.0.
    const double sample = static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8) / 32768.0;
    sum += sample * sample;
  }
  // The sum is divided by 176400, the number of samples and not of bytes. The level is compared in
  // decibels of power, so a ratio from about 0.79 to 1.26 passes. A lossy codec keeps the level
  // but not the samples, which rules out an exact comparison.
  EXPECT_NEAR(10 * std::log10(decoded.meanSquare / (sum / double(pcm.size() / 2))), 0, 1);

  Result info = Run({"info", Path("test-signal.wav")});
  EXPECT_EQ(info.exitCode, 0) << info.out << info.err;
  EXPECT_TRUE(Contains(info.out, "INAM: RoRovidu test signal")) << info.out;
  EXPECT_TRUE(Contains(info.out, "IART: RoRovidu")) << info.out;
  EXPECT_TRUE(Contains(info.out, "frames: 88200")) << info.out;
  EXPECT_TRUE(Contains(info.out, "damage: none")) << info.out;
}

// The module turns host texts into UTF-8 comments, and copies them into RIFF INFO as they are;
// the host must therefore hand them over in its locale's character set.
TEST_F(PlayerCli, TextsReachTheModuleInTheLocalesCharacterSet) {
  // The locale is built under the fixture's root and found through LOCPATH, so the test does not
  // depend on which locales the machine has installed.
  const std::string locales = root_ + "/locales";
  fs::create_directories(locales);
  const std::string build =
      "localedef -i en_US -f CP1252 '" + locales + "/en_US.CP1252' 2>/dev/null";
  ASSERT_EQ(std::system(build.c_str()), 0) << "localedef could not build a CP1252 locale";
  const std::string input = MakeWav("song.wav");
  Child::Setup setup;
  // LC_ALL overrides every other locale variable, so whatever the tester's own environment says,
  // the child sees CP1252.
  setup.environment = {"LOCPATH=" + locales, "LC_ALL=en_US.CP1252"};
  // The argument arrives in CP1252, as a terminal in that locale would send it.
  Result result = Run(
      {"encode", "--riff", "-o", Path("cp1252.wav"), "--title", "\xE9t\xE9 \x80", input}, setup);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string wrapped = ReadText(Path("cp1252.wav"));
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  // The 14 bytes are 4 of name, 4 of little-endian size, 5 of text and the closing zero; the size
  // of 6 counts text and zero.
  const std::string expectedInfo("INAM\x06\x00\x00\x00\xE9t\xE9 \x80\x00", 14);
  EXPECT_TRUE(Contains(wrapped, expectedInfo)) << "the INFO text is not in CP1252";
  ASSERT_EQ(Run({"unwrap", Path("cp1252.wav"), Path("cp1252.ogg")}).exitCode, 0);
  std::vector<std::string> comments = DecodeWithVorbisfile(Path("cp1252.ogg")).comments;
  // The same title in UTF-8: byte 0xE9 is U+00E9 and becomes C3 A9, while 0x80 is the euro sign in
  // CP1252, U+20AC, and becomes E2 82 AC. That last one tells CP1252 from Latin-1, where 0x80 is a
  // control character.
  EXPECT_NE(std::find(comments.begin(), comments.end(), "title=\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"),
            comments.end())
      << testing::PrintToString(comments);
}

// Checks the order of precedence: defaults, then Encoder.cfg, then the options of one run. It is
// read first from the printed settings and then from the nominal bitrate of real streams.
TEST_F(PlayerCli, SettingsComeFromTheChosenFolderAndTheOptions) {
  // The stream is a temporary, so it is closed and flushed at the end of this statement, before
  // the program reads the file. LPF CutOff Freq and UseHardLimit are left out on purpose of the
  // comparison below, which expects their defaults, -1 and FALSE.
  std::ofstream(config_ + "/Encoder.cfg")
      << "[aotuvEncoder]\nUseChannelCoupling=FALSE\nBitrate=192\nQuality=30\n"
         "MinBitrate=64\nMaxBitrate=256\nUseBitrateLimit=TRUE\n";
  Result shown = Run({"settings", "--show"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "UseChannelCoupling=FALSE\nBitrate=192\nQuality=30\nLPF CutOff Freq=-1\nMinBitrate=64\n"
            "MaxBitrate=256\nUseBitrateLimit=TRUE\nUseHardLimit=FALSE\n");
  // Choosing a quality does more than set Quality to 55, the hundredfold of 0.55. It also puts
  // Bitrate to -1 and switches the bitrate limit off, while the two limit values from the file
  // stay as they were.
  shown = Run({"settings", "--show", "-q", "0.55", "--coupling"});
  EXPECT_EQ(shown.out,
            "UseChannelCoupling=TRUE\nBitrate=-1\nQuality=55\nLPF CutOff Freq=-1\nMinBitrate=64\n"
            "MaxBitrate=256\nUseBitrateLimit=FALSE\nUseHardLimit=FALSE\n");
  // Options are for one run only.
  EXPECT_EQ(Run({"settings", "--show"}).out.substr(0, 25), "UseChannelCoupling=FALSE\n");

  const std::string input = MakeWav("song.wav");
  // The settings count kilobits per second and the stream header bits per second, so 192 from the
  // file reads back as 192000, and -b 96 in the next run as 96000.
  ASSERT_EQ(Run({"encode", "-o", Path("file.ogg"), input}).exitCode, 0);
  EXPECT_EQ(DecodeWithVorbisfile(Path("file.ogg")).nominalBitrate, 192000);
  ASSERT_EQ(Run({"encode", "-b", "96", "-o", Path("option.ogg"), input}).exitCode, 0);
  EXPECT_EQ(DecodeWithVorbisfile(Path("option.ogg")).nominalBitrate, 96000);

  // Without a display the dialog cannot open; the program says where the settings are instead.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  Result dialog = Run({"settings"});
  EXPECT_EQ(dialog.exitCode, 1);
  EXPECT_TRUE(Contains(dialog.err, "there is no display to show the settings dialog on"))
      << dialog.err;
  EXPECT_TRUE(Contains(dialog.err, "'rorovidu settings --show'")) << dialog.err;
  EXPECT_TRUE(Contains(dialog.err, "Encoder.cfg")) << dialog.err;
}

// A file may hold any number: the extreme quality is refused by the encoder and named as the
// module's dialog would name it, without the program overflowing on the way.
// Looking at the settings makes no folder: a settings folder named for a look that does not
// exist yet is not left behind, while one that existed stays, and the dialog's may be made.
TEST_F(PlayerCli, ALookAtTheSettingsMakesNoFolder) {
  fs::create_directories(Path("existing"));
  // One name is two levels deep and one ends in a slash, two forms that code making folders could
  // treat differently. The third folder exists already and guards against the opposite mistake, a
  // clean-up that removes a folder it did not make.
  const std::vector<std::vector<std::string>> looks = {
      {"settings", "--show", "--config-dir", Path("new/deeper")},
      {"info", "--config-dir", Path("new/deeper/")},
      {"settings", "--show", "--config-dir", Path("existing")},
  };
  for (const std::vector<std::string>& look : looks) {
    SCOPED_TRACE(testing::PrintToString(look));
    // Named after the fixture's own folder, which the command adds first.
    std::vector<std::string> command{program_};
    command.insert(command.end(), look.begin(), look.end());
    Result result = RunTool(command);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Looking for the parent is enough: if new/deeper had been made, new would exist as well. A
    // folder made and then only half removed is caught too.
    EXPECT_FALSE(fs::exists(Path("new")));
    EXPECT_TRUE(fs::is_directory(Path("existing")));
  }
}

// Bitrate is -1 so that the quality counts. The value is the lowest a 32-bit int holds, and its
// positive counterpart does not fit in one, so taking its sign off before printing would overflow.
// Divided by 100 it must read -21474836.48.
TEST_F(PlayerCli, TheLowestQualityAFileCanHoldIsRefusedAndNamed) {
  std::ofstream(config_ + "/Encoder.cfg") << "[aotuvEncoder]\nBitrate=-1\nQuality=-2147483648\n";
  Result result = Run({"encode", "--test-signal", "1", "-o", Path("lowest.ogg")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(Contains(result.err, "quality -21474836.48;")) << result.err;
  EXPECT_FALSE(fs::exists(Path("lowest.ogg")));
}

// Each bad file is tried in both output classes, and each time three things are checked: exit
// status 1, a single line of error, and a folder that holds the input and nothing else.
TEST_F(PlayerCli, RefusesBadInputsInWordsAndLeavesNoFile) {
  const Bytes pcm(4000, 0);
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  };
  // The eight raw bytes stand where a chunk header should. They begin at byte 36: 12 bytes of RIFF
  // header, 8 of fmt header and 16 of fmt body, and the message must give that position.
  Bytes garbage = playertest::WavBuilder()
                      .chunk("fmt ", playertest::FormatBody(1, 2, 44100, 16))
                      .raw({0xFF, 0x00, 0x13, 0x37, 0, 0, 0, 0})
                      .chunk("data", pcm)
                      .build();
  const std::string text = "not audio, only some text that happens to be named like a WAV file\n";
  // A damaged first page, then the start of a real stream cut inside its headers: the decoding
  // library takes it for Ogg, sets a decoder up and gives up, losing the set-up; the sanitizer
  // build must know that block for the library's.
  ASSERT_EQ(Run({"encode", "--quiet", "--test-signal", "0.2", "-o", Path("seed.ogg")}).exitCode, 0);
  const Bytes stream = ReadBytes(Path("seed.ogg"));
  // The seed must go before the cases run, because each of them expects its own input to be the
  // only file in the folder.
  fs::remove(Path("seed.ogg"));
  // The copy below takes the first 300 bytes, so a shorter seed would be read past its end.
  ASSERT_GT(stream.size(), 300u);
  Bytes cutOgg{'O', 'g', 'g', 'S', 0x49, 0x44, 0x41, 0x3F, 0x00};
  cutOgg.insert(cutOgg.end(), stream.begin(), stream.begin() + 300);
  const Case cases[] = {
      {"twelve.wav", playertest::SimpleWav(1, 2, 44100, 12, pcm),
       "unsupported sample format: 12-bit integer PCM"},
      {"silent.wav",
       playertest::WavBuilder()
           .chunk("fmt ", playertest::FormatBody(1, 0, 44100, 16))
           .chunk("data", {})
           .build(),
       "unsupported sample format: no channels"},
      {"garbage.wav", garbage, "damaged WAV file: no chunk header at byte 36"},
      {"text.wav", Bytes(text.begin(), text.end()), "cannot read this file"},
      {"cut.wav", cutOgg, "cannot read this file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(c.name), c.file);
    for (const char* riff : {"", "--riff"}) {
      // The output is always named with -o, so the refusal is about the input and cannot come from
      // the output's name.
      std::vector<std::string> arguments{"encode", "-o", Path("out.wav.ogg"), Path(c.name)};
      // An empty string stands for no option. The option goes in at position 1, behind the
      // command, as the program takes its command first.
      if (*riff)
        arguments.insert(arguments.begin() + 1, riff);
      Result result = Run(arguments);
      EXPECT_EQ(result.exitCode, 1);
      // One line, naming the file and the reason.
      EXPECT_EQ(result.err.rfind("rorovidu: " + Path(c.name) + ": " + c.reason, 0), 0u)
          << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      EXPECT_EQ(WorkFiles(), std::vector<std::string>{c.name});
    }
    // Clears the folder for the next case, whose listing has to match exactly.
    fs::remove(Path(c.name));
  }
}

TEST_F(PlayerCli, AFailedEncodingLeavesAnExistingOutputAsItWas) {
  WriteBytes(Path("twelve.wav"), playertest::SimpleWav(1, 2, 44100, 12, Bytes(4000, 0)));
  WriteBytes(Path("keep.ogg"), {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'});
  // With -f the program may replace keep.ogg, so its old content survives only if nothing touches
  // it before the encoding has succeeded. The 12-bit input makes sure that it does not.
  Result result = Run({"encode", "-f", "-o", Path("keep.ogg"), Path("twelve.wav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(ReadText(Path("keep.ogg")), "precious");
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"keep.ogg", "twelve.wav"}));
}

// The input is reached once by its own name and once through a second name for the same file,
// where comparing paths would find no match.
TEST_F(PlayerCli, NeverWritesOntoItsOwnInput) {
  const std::string input = MakeWav("song.wav");
  // A hard link and not a symbolic one: resolving the path still gives two different names, and
  // only the identity of the file shows that they are one.
  ASSERT_EQ(link(input.c_str(), Path("alias.wav").c_str()), 0);
  const Bytes before = ReadBytes(input);
  // A RIFF output is named .wav, which is the input's own name here.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"encode", "--riff", input},
        std::vector<std::string>{"encode", "-o", Path("alias.wav"), input}}) {
    Result result = Run(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "is the input itself")) << result.err;
    EXPECT_EQ(ReadBytes(input), before);
  }
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"alias.wav", "song.wav"}));
}

// An interrupt has to work in two situations: while the program is busy encoding, and while it is
// blocked in a read that may never return. In both the old output must come through unchanged,
// although -f allowed replacing it.
TEST_F(PlayerCli, CtrlCStopsTheEncodingAndLeavesNoFile) {
  WriteBytes(Path("out.ogg"), {'o', 'l', 'd'});
  const std::string large = MakeWav("large.wav", 120.0);
  // The header declares the largest length possible and the pipe is never closed, so after 65536
  // bytes, or 16384 frames, the program is left waiting for more.
  const Bytes header = playertest::WavBuilder()
                           .chunk("fmt ", playertest::FormatBody(1, 2, 44100, 16))
                           .chunkDeclaring("data", 0xFFFFFFFF, Bytes(64 * 1024, 0), false)
                           .build(0xFFFFFFFF);
  for (bool fromPipe : {false, true}) {
    SCOPED_TRACE(fromPipe ? "reading a pipe that stays open" : "reading a large file");
    Child::Setup setup;
    setup.stdinPipe = fromPipe;
    Child child(Command({"encode", "-f", "-o", Path("out.ogg"), fromPipe ? "-" : large}),
                root_ + "/run", setup);
    if (fromPipe)
      child.Feed(header);
    // A signal sent too early would end the program before it had any output to clean up, and the
    // test would prove nothing.
    ASSERT_TRUE(AwaitOutputUnderWay(child.pid(), large)) << "the encoding never began";
    child.Signal(SIGINT);
    Result result = child.Wait();
    // 130 is the shell's convention for a program ended by Ctrl-C: 128 plus the signal number, 2
    // for SIGINT.
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(result.err, "cancelled: 0 of 1 file encoded\n");
    EXPECT_EQ(ReadText(Path("out.ogg")), "old");
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"large.wav", "out.ogg"}));
  }
}

// In a batch, Ctrl-C says how far it got: the outputs finished before it stay, the rest never
// appear, and the count says which is which.
TEST_F(PlayerCli, CtrlCInABatchSaysHowManyFilesWereEncoded) {
  const std::string first = MakeWav("a.wav", 0.2);
  const std::string second = MakeWav("b.wav", 0.2);
  const std::string large = MakeWav("large.wav", 120.0);
  const std::string last = MakeWav("z.wav", 0.2);
  // One job at a time makes the order certain: a and b are finished, large is under way and z has
  // not begun when the signal comes. With more jobs the count could not be foretold.
  Child child(Command({"encode", "-Q", "-j", "1", "-o", Path("out/"), first, second, large, last}),
              root_ + "/run", {});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The appearance of b.ogg is the sign that the third file is next. Its 120 seconds of sound
  // leave ample time between this poll, every 2 ms, and the signal. The deadline keeps a hung
  // program from hanging the test.
  while (!fs::exists(Path("out/b.ogg")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(fs::exists(Path("out/b.ogg"))) << "the batch never got to its third file";
  child.Signal(SIGINT);
  Result result = child.Wait();
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_EQ(result.err, "cancelled: 2 of 4 files encoded\n");
  std::vector<std::string> outputs;
  for (const auto& entry : fs::directory_iterator(Path("out")))
    outputs.push_back(entry.path().filename().string());
  std::sort(outputs.begin(), outputs.end());
  // Neither large.ogg nor z.ogg may be here, nor a partial file under another name, since the
  // whole folder is listed.
  EXPECT_EQ(outputs, (std::vector<std::string>{"a.ogg", "b.ogg"}));
}

// Two inputs that differ only in extension lead to the same output name. The first keeps it, the
// later one is refused by name, and the other files are still encoded, though the exit status
// becomes 1.
TEST_F(PlayerCli, EncodesSeveralFilesAtOnceAndRefusesCollidingOutputs) {
  for (const char* name : {"a.wav", "b.wav", "c.wav"})
    MakeWav(name, 1.0, 1);
  // Half a second against the one second of a.wav, so the length tells which input an a.ogg came
  // from: 44100 frames from the WAV, 22050 from the FLAC.
  MakeSndfile("a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, 0.5);
  Result result = Run({"encode", "-j", "3", "--quiet", Path("a.wav"), Path("b.wav"), Path("c.wav"),
                       Path("a.flac")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "rorovidu: " + Path("a.flac") + ": its output " + Path("a.ogg") +
                            " is already that of " + Path("a.wav") + "\n");
  for (const char* name : {"a.ogg", "b.ogg", "c.ogg"}) {
    SCOPED_TRACE(name);
    ExpectCleanDecode(Path(name));
    EXPECT_EQ(DecodeWithVorbisfile(Path(name)).frames, 44100);
  }

  // The folder is made first because -o names it without a closing slash. Now that a.wav is not
  // among the inputs, a.flac gets its output, and 22050 frames prove it.
  fs::create_directories(Path("out"));
  result = Run({"encode", "-j", "2", "-o", Path("out"), Path("a.flac"), Path("b.wav")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(DecodeWithVorbisfile(Path("out/a.ogg")).frames, 22050);
  EXPECT_EQ(DecodeWithVorbisfile(Path("out/b.ogg")).frames, 44100);
}

TEST_F(PlayerCli, ReadsAPipeAndWritesStandardOutput) {
  const Bytes pcm =
      support::PackSamples(support::SampleFormat::S16, support::MakeTones(2, 30000, 44100));
  // Both lengths are 0xFFFFFFFF, as a program writes them that streams a WAV without knowing its
  // end. The 30000 frames can be found only by reading until the pipe closes.
  const Bytes stream = playertest::WavBuilder()
                           .chunk("fmt ", playertest::FormatBody(1, 2, 44100, 16))
                           .chunkDeclaring("data", 0xFFFFFFFF, pcm, false)
                           .build(0xFFFFFFFF);
  Child::Setup setup;
  setup.stdinPipe = true;
  Child child(Command({"encode", "-o", Path("piped.ogg"), "-"}), root_ + "/run", setup);
  child.Feed(stream);
  // Closing the pipe is what ends the input; without it the wait below would not return.
  child.CloseInput();
  Result result = child.Wait();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ExpectCleanDecode(Path("piped.ogg"));
  EXPECT_EQ(DecodeWithVorbisfile(Path("piped.ogg")).frames, 30000);

  Child::Setup fromFile;
  fromFile.stdinPath = MakeWav("in.wav");
  // The first dash belongs to -o and means standard output, the second is the input. Nothing but
  // the stream may be printed there, or the decoders would meet foreign bytes.
  Result toStdout = Run({"encode", "-o", "-", "-"}, fromFile);
  ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
  WriteBytes(Path("stdout.ogg"), Bytes(toStdout.out.begin(), toStdout.out.end()));
  ExpectCleanDecode(Path("stdout.ogg"));
  EXPECT_EQ(DecodeWithVorbisfile(Path("stdout.ogg")).frames, 44100);
}

// A WAV cut inside its samples, by name or through a pipe as `head -c` leaves it, is encoded as
// far as it goes and kept, with one warning naming both counts; the exit status stays that of a
// success with warnings, as for oggenc and flac.
TEST_F(PlayerCli, EncodesTheFramesOfACutWavAndWarns) {
  const Bytes pcm =
      support::PackSamples(support::SampleFormat::S16, support::MakeTones(2, 30000, 44100));
  // The header promises 4 * 44100 = 176400 bytes and 120000 follow. At 4 bytes a frame these are
  // the 44100 and 30000 frames of the warning.
  const Bytes cut = playertest::WavBuilder()
                        .chunk("fmt ", playertest::FormatBody(1, 2, 44100, 16))
                        .chunkDeclaring("data", 4 * 44100, pcm)
                        .build();
  WriteBytes(Path("cut.wav"), cut);
  const std::string warning =
      "the input is cut short: its WAV header declares 44100 sample frames, it holds 30000; the "
      "output holds those";
  struct Case {
    const char* name;
    bool pipe;
    const char* riff;
  };
  const Case cases[] = {
      {"by name", false, ""}, {"by name, wrapped", false, "--riff"}, {"from a pipe", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = Path(*c.riff ? "out.wav" : "out.ogg");
    std::vector<std::string> arguments{"encode", "-o", output, c.pipe ? "-" : Path("cut.wav")};
    if (*c.riff)
      arguments.insert(arguments.begin() + 1, c.riff);
    Child::Setup setup;
    setup.stdinPipe = c.pipe;
    Child child(Command(arguments), root_ + "/run", setup);
    if (c.pipe) {
      child.Feed(cut);
      child.CloseInput();
    }
    Result result = child.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The whole of standard error is compared, so a second warning fails as well. Only the name at
    // the front differs: a pipe has none and is called standard input.
    EXPECT_EQ(result.err,
              "rorovidu: " + (c.pipe ? std::string("standard input") : Path("cut.wav")) +
                  ": warning: " + warning + "\n");
    if (!*c.riff) {
      ExpectCleanDecode(output);
      EXPECT_EQ(DecodeWithVorbisfile(output).frames, 30000);
    } else {
      Result info = Run({"info", output});
      EXPECT_EQ(info.exitCode, 0) << info.out;
      EXPECT_TRUE(Contains(info.out, "30000")) << info.out;
    }
    // Two of the cases share nothing but this folder, yet each must start without an output of its
    // own, as no -f is given to replace one.
    fs::remove(output);
  }
}

// Every write to /dev/full fails with ENOSPC. A program that wrote a temporary file and renamed it
// onto the output would never notice, and would put a regular file in the device's place.
TEST_F(PlayerCli, AFullDiskIsReportedAndTheDeviceStaysADevice) {
  const std::string input = MakeWav("song.wav");
  for (const char* riff : {"", "--riff"}) {
    std::vector<std::string> arguments{"encode", "-o", "/dev/full", input};
    if (*riff)
      arguments.insert(arguments.begin() + 1, riff);
    Result result = Run(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "rorovidu: " + input + ": cannot write /dev/full: No space left on device\n");
    struct stat info {};
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/full was replaced by a file";
  }
}

// Standard output waits in stdio's buffer, so a full disk shows only when it is flushed; a
// command whose report never got out must not end as a success.
TEST_F(PlayerCli, AFullDiskOnStandardOutputFailsEveryCommandThatPrints) {
  // Makes the stream that the first command describes. All the commands below would succeed with a
  // working standard output, so status 1 can come only from the failed write.
  ASSERT_EQ(Run({"encode", MakeWav("song.wav")}).exitCode, 0);
  const std::vector<std::string> commands[] = {
      {"info", Path("song.ogg")}, {"info"},           {"settings", "--show"}, {"--help"},
      {"help", "encode"},         {"info", "--help"}, {"--version"},
  };
  Child::Setup full;
  full.stdoutPath = "/dev/full";
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(testing::PrintToString(command));
    Result result = Run(command, full);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "rorovidu: cannot write standard output: No space left on device\n");
  }
}

// Without a file, info describes the encoder module; with one, it describes the stream. The same
// stream is shown whole and then with one byte changed.
TEST_F(PlayerCli, InfoDescribesTheModuleAndFindsDamage) {
  Result module = Run({"info"});
  ASSERT_EQ(module.exitCode, 0) << module.err;
  EXPECT_TRUE(Contains(module.out, "version: 0x2500")) << module.out;
  EXPECT_TRUE(Contains(module.out, "  ABFW  .ogg  Ogg Vorbis aotuv beta4.51 Encoder\n"))
      << module.out;
  EXPECT_TRUE(Contains(module.out, "  AOBF  .wav  RIFF Ogg Vorbis File aotuv beta4.51 Encoder\n"))
      << module.out;

  ASSERT_EQ(Run({"encode", MakeWav("song.wav", 3.0)}).exitCode, 0);
  Result healthy = Run({"info", Path("song.ogg")});
  EXPECT_EQ(healthy.exitCode, 0) << healthy.out;
  EXPECT_TRUE(Contains(healthy.out, "channels: 2")) << healthy.out;
  // Three seconds at 44100 Hz are 132300 samples, counted per channel.
  EXPECT_TRUE(Contains(healthy.out, "(3.000 s, 132300 samples)")) << healthy.out;

  Bytes damaged = ReadBytes(Path("song.ogg"));
  // An XOR with a nonzero value always changes the byte, whatever it held. The middle of the file
  // lies well past the headers, so the stream still opens, and only the checksum of one page
  // fails: hence one damaged run.
  damaged[damaged.size() / 2] ^= 0x5A;
  WriteBytes(Path("damaged.ogg"), damaged);
  Result report = Run({"info", Path("damaged.ogg")});
  EXPECT_EQ(report.exitCode, 1);
  EXPECT_TRUE(Contains(report.out, "damage: 1 damaged run(s) of bytes (CRC or framing errors"))
      << report.out;
}

// Status 2 is kept for a command line that makes no sense, apart from the 1 of a file that fails.
// None of the named inputs exists, so each mistake has to be found before an input is opened.
TEST_F(PlayerCli, CommandLineMistakesExitWithStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // A comment without an equals sign has no field name. In the other two the name is at fault: an
  // accented letter is outside ASCII, and the tilde, 0x7E, lies just past the closing brace, 0x7D,
  // where the range for Vorbis field names ends.
  const Case cases[] = {
      {{"encode", "-b", "400", "x.wav"}, "--bitrate takes a bitrate from 48 to 352 kbps"},
      {{"encode", "-q", "0.5", "--hard-limit", "x.wav"}, "need a bitrate"},
      {{"encode", "--riff", "-o", "-", "x.wav"}, "--riff output needs a file"},
      {{"encode", "-o", "one.ogg", "x.wav", "y.wav"}, "-o FILE takes one input"},
      {{"transcode", "x.wav"}, "unknown command 'transcode'"},
      {{}, "usage: rorovidu COMMAND"},
      {{"help", "bogus"}, "there is no command 'bogus'; the commands are encode, settings"},
      {{"--help", "transcode"}, "there is no command 'transcode'"},
      // The message names what the parser takes, and takes what it names.
      {{"encode", "-c", "TITLE", "x.wav"}, "printable ASCII characters (space to '}', no '=')"},
      {{"encode", "-c", "caf\xC3\xA9=x", "x.wav"}, "printable ASCII characters"},
      {{"encode", "-c", "~=x", "x.wav"}, "printable ASCII characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Result result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
  }
  // Asking for the version is no mistake, so it must end with 0 and print on standard output,
  // where a script can read it.
  Result version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("rorovidu ", 0), 0u) << version.out;
}

}  // namespace
