// Tags through the program end to end: inputs made by flac, lame, oggenc and ffmpeg, outputs read
// back by vorbiscomment and ffprobe.
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "player/cli_fixture.h"
#include "support/pcm_builder.h"

namespace {

namespace fs = std::filesystem;
using playertest::Bytes;
using playertest::Contains;
using playertest::DecodeWithVorbisfile;
using playertest::ReadBytes;
using playertest::Result;
using playertest::WriteBytes;

// Reads the program's outputs back through vorbiscomment and ffprobe, so a slip that the program's
// own reader and writer share would still show up here.
class TagsCli : public playertest::PlayerCli {
 protected:
  // The comment fields as vorbiscomment lists them, names in capitals.
  std::vector<std::string> FieldsOf(const std::string& path) {
    // With -R vorbiscomment prints the stored UTF-8 as it is. Without it the texts would be
    // converted to the character set of the tester's locale, and the comparisons would depend on
    // that.
    Result listing = RunTool({"vorbiscomment", "-l", "-R", path});
    EXPECT_EQ(listing.exitCode, 0) << listing.err;
    std::vector<std::string> fields;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
      // Only the part before the first '=' is put in capitals: "composer=Second=Half" becomes
      // "COMPOSER=Second=Half". Each listed line must hold an '='.
      const std::size_t equals = line.find('=');
      // The lambda takes an unsigned char because toupper is undefined for the negative values a
      // plain char can have.
      std::transform(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(equals), line.begin(),
                     [](unsigned char c) { return std::toupper(c); });
      fields.push_back(line);
    }
    return fields;
  }

  // The comment fields as they are stored, names as written, the encoder's stamp left out.
  std::vector<std::string> StoredFieldsOf(const std::string& path) {
    // Unlike FieldsOf this keeps the spelling, which lets a test tell "composer" from "COMPOSER".
    // The stamp is matched in the lower case it is written in, at the start of the line, so
    // "ENCODED-BY=A Person" stays in the list.
    Result listing = RunTool({"vorbiscomment", "-l", "-R", path});
    EXPECT_EQ(listing.exitCode, 0) << listing.err;
    std::vector<std::string> fields;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("encoded by=", 0) != 0)
        fields.push_back(line);
    }
    return fields;
  }

  // The pictures ffprobe finds attached, by codec.
  std::vector<std::string> PicturesOf(const std::string& path) {
    // ffprobe shows an attached picture as a video stream. p=0 drops the section name from the csv
    // output, which leaves one bare codec name per picture, such as "png".
    Result probe = RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name",
                            "-select_streams", "v", "-of", "csv=p=0", path});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    std::vector<std::string> codecs;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);)
      codecs.push_back(line);
    return codecs;
  }

  // A 3x2 PNG image, made by ffmpeg.
  std::string MakeCover() {
    const std::string path = Path("cover.png");
    // A function that returns a value can't use ASSERT_EQ, which leaves by a plain return, so a
    // failed ffmpeg is recorded here and the path is returned all the same.
    Result made = RunTool({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                           "color=red:size=3x2", "-frames:v", "1", path});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
  }

  // A failed ASSERT here leaves Tool only. The test that called it runs on and will usually fail
  // again where it needs the missing file.
  void Tool(std::vector<std::string> command) {
    Result result = RunTool(command);
    ASSERT_EQ(result.exitCode, 0) << command.front() << ": " << result.err;
  }
};

// Every field of `expected` is among `fields` as often as it is expected.
void ExpectFieldsAmong(const std::vector<std::string>& expected,
                       const std::vector<std::string>& fields) {
  // Counts are compared, not mere presence: a field expected once but stored twice fails. Fields
  // that are not expected go unnoticed, so a test that wants something absent has to check for
  // that itself.
  for (const std::string& field : expected) {
    EXPECT_EQ(std::count(fields.begin(), fields.end(), field),
              std::count(expected.begin(), expected.end(), field))
        << field << " in " << testing::PrintToString(fields);
  }
}

TEST_F(TagsCli, KeepsEveryTagOfFlacMp3AiffOggAndWavInputs) {
  // One tone feeds each encoder below, so the inputs differ in their container and tags and not in
  // what they play.
  const std::string wav = MakeWav("tone.wav", 1.0);
  const std::string cover = MakeCover();
  Tool({"flac", "-s", "-f", "-o", Path("in.flac"), "--tag=TITLE=Flac title", "--tag=ARTIST=One",
        "--tag=ARTIST=Two", "--tag=ALBUMARTIST=Band", "--tag=DISCNUMBER=2", "--tag=TRACKTOTAL=9",
        "--tag=COMPOSER=Writer", "--tag=REPLAYGAIN_TRACK_GAIN=-3.20 dB", "--picture=" + cover,
        wav});
  // The ID3v2 frames are expected back under Vorbis names: TPE2 as ALBUMARTIST, TPOS as
  // DISCNUMBER, TCOM as COMPOSER, and the TXXX frame under the name it carries itself.
  Tool({"lame", "--quiet",
        "--tt", "Mp3 title",
        "--ta", "Singer",
        "--tl", "Record",
        "--ty", "2001",
        "--tn", "3/9",
        "--tg", "Rock",
        "--tv", "TPE2=Band",
        "--tv", "TPOS=1/2",
        "--tv", "TCOM=Writer",
        "--tv", "TXXX=REPLAYGAIN_TRACK_GAIN=-1.50 dB",
        "--ti", cover,
        wav,    Path("in.mp3")});
  Tool({"oggenc", "-Q", "-t", "Ogg title", "-a", "One", "-c", "ARTIST=Two", "-c", "COMPOSER=Writer",
        "-c", "REPLAYGAIN_ALBUM_GAIN=-2.00 dB", "-o", Path("in.ogg"), wav});
  // -write_id3v2 makes ffmpeg store an ID3v2 tag in the AIFF file, which has room for the album
  // artist and the composer.
  Tool({"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-write_id3v2", "1", "-metadata",
        "title=Aiff title", "-metadata", "album_artist=Band", "-metadata", "composer=Writer",
        Path("in.aiff")});
  // A WAV file with lame's ID3v2 tag as its "id3 " chunk, and an INFO list in CP932 whose title
  // the ID3v2 tag overrules.
  const Bytes mp3 = ReadBytes(Path("in.mp3"));
  // Bytes 6 to 9 are read next, so a missing or tiny file has to stop the test here.
  ASSERT_GT(mp3.size(), 10u);
  // An ID3v2 size holds seven bits per byte and leaves out the tag's own ten-byte header. Bytes 0,
  // 0, 2, 1 would mean 2 * 128 + 1 = 257, so 267 bytes in all. Shifting by eight would cut the tag
  // at the wrong place.
  const std::size_t id3Size = 10 + ((mp3[6] << 21) | (mp3[7] << 14) | (mp3[8] << 7) | mp3[9]);
  const Bytes pcm =
      support::PackSamples(support::SampleFormat::S16, support::MakeTones(2, 22050, 44100));
  WriteBytes(Path("in.wav"),
             playertest::WavBuilder()
                 .chunk("fmt ", playertest::FormatBody(1, 2, 44100, 16))
                 .chunk("data", pcm)
                 .chunk("LIST", playertest::InfoListBody(
                                    {{"INAM", "Info title"}, {"ICOP", "\x93\xFA\x96{\x8C\xEA"}}))
                 .chunk("id3 ", Bytes(mp3.begin(), mp3.begin() + id3Size))
                 .build());

  // `fields` need only be among the output's fields, while `pictures` must match the whole list,
  // so an empty list there demands that no picture appears.
  struct Case {
    const char* input;
    std::vector<std::string> options;
    std::vector<std::string> fields;
    std::vector<std::string> pictures;
  };
  const Case cases[] = {
      {"in.flac",
       {},
       {"TITLE=Flac title", "ARTIST=One", "ARTIST=Two", "ALBUMARTIST=Band", "DISCNUMBER=2",
        "TRACKTOTAL=9", "COMPOSER=Writer", "REPLAYGAIN_TRACK_GAIN=-3.20 dB"},
       {"png"}},
      {"in.mp3",
       {},
       {"TITLE=Mp3 title", "ARTIST=Singer", "ALBUM=Record", "DATE=2001", "TRACKNUMBER=3/9",
        "GENRE=Rock", "ALBUMARTIST=Band", "DISCNUMBER=1/2", "COMPOSER=Writer",
        "REPLAYGAIN_TRACK_GAIN=-1.50 dB"},
       {"png"}},
      {"in.aiff", {}, {"TITLE=Aiff title", "ALBUMARTIST=Band", "COMPOSER=Writer"}, {}},
      {"in.ogg",
       {},
       {"TITLE=Ogg title", "ARTIST=One", "ARTIST=Two", "COMPOSER=Writer",
        "REPLAYGAIN_ALBUM_GAIN=-2.00 dB"},
       {}},
      {"in.wav",
       {"--input-charset", "CP932"},
       {"TITLE=Mp3 title", "ARTIST=Singer", "COMPOSER=Writer", "COPYRIGHT=\u65E5\u672C\u8A9E"},
       {"png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string output = Path(std::string(c.input) + ".ogg");
    std::vector<std::string> arguments{"encode", "-o", output};
    // The options go in ahead of the input, which stays the last argument.
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(Path(c.input));
    Result result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectCleanDecode(output);
    const std::vector<std::string> fields = FieldsOf(output);
    ExpectFieldsAmong(c.fields, fields);
    EXPECT_EQ(std::count(fields.begin(), fields.end(), "TITLE=Info title"), 0);
    EXPECT_EQ(PicturesOf(output), c.pictures);
  }
}

TEST_F(TagsCli, AddedFieldsReachRiffOutputAndStandardOutputToo) {
  const std::string wav = MakeWav("tone.wav", 1.0);
  Tool({"flac", "-s", "-f", "-o", Path("in.flac"), "--tag=ARTIST=One", "--tag=ARTIST=Two",
        "--tag=COMPOSER=Writer", wav});
  const std::vector<std::string> expected{"ARTIST=One", "ARTIST=Two", "COMPOSER=Writer"};

  Result result = Run({"encode", "--riff", "-o", Path("wrapped.wav"), Path("in.flac")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  Result info = Run({"info", Path("wrapped.wav")});
  EXPECT_EQ(info.exitCode, 0) << info.out;
  // A RIFF size leaves out the eight bytes of "RIFF" and the size itself, so a file of 5000 bytes
  // must say 4992. Adding comments makes the file longer, and a size left from before would not
  // match.
  const std::uintmax_t size = fs::file_size(Path("wrapped.wav"));
  EXPECT_TRUE(Contains(info.out, "RIFF size: " + std::to_string(size - 8) + " (file " +
                                     std::to_string(size) + " bytes)"))
      << info.out;
  // vorbiscomment reads Ogg, not RIFF WAVE, so the stream is taken out of its wrapper before its
  // fields are listed.
  ASSERT_EQ(Run({"unwrap", Path("wrapped.wav"), Path("unwrapped.ogg")}).exitCode, 0);
  ExpectCleanDecode(Path("unwrapped.ogg"));
  ExpectFieldsAmong(expected, FieldsOf(Path("unwrapped.ogg")));

  Result piped = Run({"encode", "-o", "-", Path("in.flac")});
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  // The captured output is the Ogg file itself, so any message that the program printed to
  // standard output would end up among its bytes.
  WriteBytes(Path("stdout.ogg"), Bytes(piped.out.begin(), piped.out.end()));
  ExpectCleanDecode(Path("stdout.ogg"));
  ExpectFieldsAmong(expected, FieldsOf(Path("stdout.ogg")));
  // One second at 44100 Hz: adding the fields must neither lose nor add audio.
  EXPECT_EQ(DecodeWithVorbisfile(Path("stdout.ogg")).frames, 44100);
  // The full listing of the folder also shows that no temporary file was left behind by the runs.
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"in.flac", "stdout.ogg", "tone.wav",
                                                   "unwrapped.ogg", "wrapped.wav"}));
}

TEST_F(TagsCli, TagOptionsWorkAsOggencUsersTypeThem) {
  const std::string wav = MakeWav("tone.wav", 1.0);
  const std::string cover = MakeCover();
  Tool({"flac", "-s", "-f", "-o", Path("in.flac"), "--tag=ARTIST=One", "--tag=ARTIST=Two",
        "--tag=COMPOSER=Writer", "--tag=GENRE=Jazz", "--tag=DISCNUMBER=1", "--picture=" + cover,
        wav});
  // The two composers are spelled differently but mean one field, and the second has an '=' inside
  // its value, so it must be split at the first one only. FieldsOf puts names in capitals, so the
  // spelling that is kept is not checked here.
  Result result = Run({"encode",
                       "-o",
                       Path("out.ogg"),
                       "-t",
                       "Title",
                       "-a",
                       "Given",
                       "-l",
                       "Album",
                       "-N",
                       "4",
                       "-d",
                       "2020",
                       "-G",
                       "",
                       "-c",
                       "COMPOSER=First",
                       "-c",
                       "composer=Second=Half",
                       "-c",
                       "Comment=Note",
                       "-c",
                       "TRACKTOTAL=12",
                       "--picture",
                       cover,
                       Path("in.flac")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ExpectCleanDecode(Path("out.ogg"));
  // The input's fields keep their order; -a replaces both of the file's artists where the first
  // stood, an empty -G removes its genre, and names the file lacks follow in the order given.
  std::vector<std::string> fields = FieldsOf(Path("out.ogg"));
  // front() on an empty vector is undefined, so this has to end the test and not just record a
  // failure.
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields.front().rfind("ENCODED BY=", 0), 0u) << fields.front();
  // The stamp has just been checked and the picture is checked below through ffprobe. Without them
  // the rest can be compared as one exact list, order included.
  std::erase_if(fields, [](const std::string& field) {
    return field.rfind("ENCODED BY=", 0) == 0 || field.rfind("METADATA_BLOCK_PICTURE=", 0) == 0;
  });
  EXPECT_EQ(fields,
            (std::vector<std::string>{"ARTIST=Given", "COMPOSER=First", "COMPOSER=Second=Half",
                                      "DISCNUMBER=1", "TITLE=Title", "ALBUM=Album", "TRACKNUMBER=4",
                                      "DATE=2020", "COMMENT=Note", "TRACKTOTAL=12"}));
  // The given front cover takes the place of the file's.
  EXPECT_EQ(PicturesOf(Path("out.ogg")), (std::vector<std::string>{"png"}));

  // Exit code 2 goes with an option value that is wrong in itself, 1 with a picture file that
  // can't be used.
  struct Refusal {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  };
  WriteBytes(Path("notes.txt"), Bytes{'h', 'i'});
  // The second picture value is good base64 but holds only the start of a block, and its name is
  // in lower case: the check must look past the alphabet and must not depend on the spelling of
  // the name.
  const Refusal refusals[] = {
      {{"-c", "COMPOSER"}, 2, "--comment takes TAG=VALUE"},
      {{"-c", "=value"}, 2, "--comment takes TAG=VALUE"},
      {{"-c", "METADATA_BLOCK_PICTURE=garbage"}, 2, "no picture block"},
      {{"-c", "metadata_block_picture=AAAAAwAAAAlpbWFnZS9wbmcAAAAA"}, 2, "no picture block"},
      {{"--input-charset", "NO-SUCH-SET"}, 2, "cannot convert from 'NO-SUCH-SET'"},
      {{"--picture", Path("notes.txt")}, 1, "not a PNG, JPEG or GIF image"},
      {{"--picture", Path("missing.png")}, 1, "missing.png"},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::vector<std::string> arguments{"encode", "-o", Path("refused.ogg")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back(Path("in.flac"));
    Result refused = Run(arguments);
    EXPECT_EQ(refused.exitCode, c.exitCode);
    EXPECT_TRUE(Contains(refused.err, c.message)) << refused.err;
    // All cases share this path and nothing removes it in between, so an output left by one
    // refusal would fail the later ones too.
    EXPECT_FALSE(fs::exists(Path("refused.ogg")));
  }
}

TEST_F(TagsCli, TextsTheLocalesCharacterSetLacksArriveWhole) {
  const std::string locales = root_ + "/locales";
  fs::create_directories(locales);
  // The locale is built for the test because a machine need not have a CP1252 one installed;
  // localedef writes it into the folder given by path.
  const std::string build =
      "localedef -i en_US -f CP1252 '" + locales + "/en_US.CP1252' 2>/dev/null";
  ASSERT_EQ(std::system(build.c_str()), 0) << "localedef could not build a CP1252 locale";
  const std::string wav = MakeWav("tone.wav", 1.0);
  Tool({"flac", "-s", "-f", "-o", Path("in.flac"), "--tag=TITLE=\u65E5\u672C\u8A9E",
        "--tag=ARTIST=Caf\u00E9", wav});
  playertest::Child::Setup setup;
  // LOCPATH tells the C library where to look for the locale just built, and LC_ALL overrides the
  // other locale variables the tester may have set.
  setup.environment = {"LOCPATH=" + locales, "LC_ALL=en_US.CP1252"};
  Result result = Run({"encode", "--riff", "-o", Path("out.wav"), Path("in.flac")}, setup);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The artist goes through the record in CP1252; the title, which CP1252 cannot hold, is added
  // to the comment header as it was.
  const std::string wrapped = playertest::ReadText(Path("out.wav"));
  // The length is given because a plain literal would end at its first zero byte: 4 for the name,
  // 4 for the size and 5 for "Café" in CP1252 with its terminator make 13. The literal is in two
  // parts because the C of "Caf" is a hex digit and would be taken into the \x00 before it.
  const std::string artistInCp1252(
      "IART\x05\x00\x00\x00"
      "Caf\xE9\x00",
      13);
  EXPECT_TRUE(Contains(wrapped, artistInCp1252));
  // The title must be missing from the INFO list altogether, not stand there with substitutes for
  // its characters.
  EXPECT_FALSE(Contains(wrapped, "INAM"));
  ASSERT_EQ(Run({"unwrap", Path("out.wav"), Path("out.ogg")}).exitCode, 0);
  const std::vector<std::string> fields = FieldsOf(Path("out.ogg"));
  ExpectFieldsAmong({"TITLE=\u65E5\u672C\u8A9E", "ARTIST=Caf\u00E9"}, fields);
  EXPECT_EQ(std::count_if(fields.begin(), fields.end(),
                          [](const std::string& f) { return Contains(f, "?"); }),
            0)
      << testing::PrintToString(fields);
}

TEST_F(TagsCli, ItsOwnOutputEncodedAgainKeepsEveryFieldOnce) {
  const std::string wav = MakeWav("tone.wav", 1.0);
  const std::string cover = MakeCover();
  Tool({"flac", "-s", "-f", "-o", Path("in.flac"), "--tag=TITLE=\u65E5\u672C", "--tag=ARTIST=One",
        "--tag=ARTIST=Two", "--tag=COMPOSER=Writer", "--picture=" + cover, wav});
  ASSERT_EQ(Run({"encode", "-o", Path("first.ogg"), Path("in.flac")}).exitCode, 0);
  // The picture is among these lines as a METADATA_BLOCK_PICTURE field, so the comparison at the
  // end covers it too. Sorting gives up the order but keeps duplicates, so a field stored twice
  // makes the lists differ.
  std::vector<std::string> expected = FieldsOf(Path("first.ogg"));
  std::sort(expected.begin(), expected.end());
  // The stamp must be there once to begin with. As the later lists have to equal this one, a
  // second stamp added by encoding again would show up.
  ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                          [](const std::string& f) { return f.rfind("ENCODED BY=", 0) == 0; }),
            1);
  // Plain and RIFF-wrapped, each read back in turn.
  const char* chain[][2] = {
      {"first.ogg", "wrapped.wav"}, {"wrapped.wav", "again.ogg"}, {"again.ogg", "last.ogg"}};
  // Each step reads what the one before it wrote, so their order matters and a failed step ends
  // the test.
  for (const auto& step : chain) {
    SCOPED_TRACE(step[1]);
    std::vector<std::string> arguments{"encode", "-o", Path(step[1]), Path(step[0])};
    // Inserted behind "encode", which has to stay the first argument.
    if (std::string(step[1]).ends_with(".wav"))
      arguments.insert(arguments.begin() + 1, "--riff");
    Result result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
  // wrapped.wav is left out because vorbiscomment can't list it; a field lost there would be
  // missing from again.ogg, which is made from it.
  for (const char* output : {"again.ogg", "last.ogg"}) {
    SCOPED_TRACE(output);
    std::vector<std::string> fields = FieldsOf(Path(output));
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(fields, expected);
  }
}

// AIFF's own text chunks (NAME, AUTH, ANNO) are read by the decoder alone.
TEST_F(TagsCli, TextsOnlyTheDecoderFindsAreKeptToo) {
  const std::string path = Path("native.aiff");
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
  // For writing, libsndfile takes rate, channels and format from `info`, so they have to be filled
  // in before this call.
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // The strings are set before any samples are written, which lets libsndfile put them in the
  // header ahead of the audio.
  sf_set_string(file, SF_STR_TITLE, "Native title");
  sf_set_string(file, SF_STR_ARTIST, "Native artist");
  sf_set_string(file, SF_STR_COMMENT, "Native note");
  const std::vector<short> silence(22050);
  sf_write_short(file, silence.data(), static_cast<sf_count_t>(silence.size()));
  // Closing completes the file's header, so it must come before the program reads the file.
  sf_close(file);

  // The composer given here has to join the texts from the file, not take their place.
  Result result = Run({"encode", "-o", Path("native.ogg"), "-c", "COMPOSER=Writer", path});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ExpectFieldsAmong(
      {"TITLE=Native title", "ARTIST=Native artist", "COMMENT=Native note", "COMPOSER=Writer"},
      FieldsOf(Path("native.ogg")));
}

// Each source stands for a way 8-bit texts without a recorded character set reach the program:
// WAV INFO texts read by name and from a pipe, ID3v1 and AIFF's own text chunks.
TEST_F(TagsCli, EightBitTextsAreReadAsUtf8OrTheNamedSetAndNeverMangled) {
  // The '{' is the byte 0x7B, the second half of a two-byte character. Written as "\x967B" it
  // would be read as one oversized escape. The text is not valid UTF-8, as 0x93 can't begin a
  // character.
  const std::string title = "\x93\xFA\x96{\x8C\xEA";  // CP932
  const std::string titleUtf8 = "\u65E5\u672C\u8A9E";
  // Valid UTF-8, so it must come out unchanged even when CP932 is named; the named set is for
  // texts that are not UTF-8.
  const std::string artist = "\xE6\x98\xA5\xE3\x81\xAE\xE6\xB5\xB7";  // UTF-8, as ffmpeg writes
  const std::string wrong = "\xFD\xFE\xFF";                           // neither UTF-8 nor CP932
  const Bytes pcm =
      support::PackSamples(support::SampleFormat::S16, support::MakeTones(2, 22050, 44100));
  // The LIST chunk stands before the samples here, so a reader on a pipe, which can't go back,
  // meets the texts first.
  WriteBytes(Path("info.wav"),
             playertest::WavBuilder()
                 .chunk("fmt ", playertest::FormatBody(1, 2, 44100, 16))
                 .chunk("LIST", playertest::InfoListBody(
                                    {{"INAM", title}, {"IART", artist}, {"ICMT", wrong}}))
                 .chunk("data", pcm)
                 .build());
  // An MP3 with an ID3v1 tag alone.
  Tool({"lame", "--quiet", MakeWav("tone.wav", 0.5), Path("plain.mp3")});
  Bytes mp3 = ReadBytes(Path("plain.mp3"));
  // An ID3v1 tag is 128 bytes with fixed places: title at 3, artist at 33, comment at 97, genre at
  // 127. The zeros it starts with pad and end the texts that `put` copies in.
  Bytes id3v1(128, 0);
  auto put = [&](std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), id3v1.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(0, "TAG");
  put(3, title);
  put(33, artist);
  put(97, wrong);
  // 255 stands for no genre, where 0 would name one.
  id3v1[127] = 255;
  // ID3v1.0, and ID3v1.1, whose comment leaves room for a track number.
  Bytes mp3v10 = mp3;
  // The tag counts only as the last 128 bytes of the file, so it goes after the audio.
  mp3v10.insert(mp3v10.end(), id3v1.begin(), id3v1.end());
  WriteBytes(Path("v10.mp3"), mp3v10);
  // A zero at 125 followed by a number at 126 marks ID3v1.1, here with track 1. The v1.0 file is
  // already written, so it keeps its zero there. The comment has three bytes and fits both forms.
  id3v1[126] = 1;
  mp3.insert(mp3.end(), id3v1.begin(), id3v1.end());
  WriteBytes(Path("v1.mp3"), mp3);
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(Path("names.aiff").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_set_string(file, SF_STR_TITLE, title.c_str());
    sf_set_string(file, SF_STR_ARTIST, artist.c_str());
    sf_set_string(file, SF_STR_COMMENT, wrong.c_str());
    const std::vector<short> silence(22050);
    sf_write_short(file, silence.data(), static_cast<sf_count_t>(silence.size()));
    sf_close(file);
  }

  struct Case {
    const char* input;
    bool piped;
  };
  for (const Case& c : {Case{"info.wav", false}, Case{"info.wav", true}, Case{"v1.mp3", false},
                        Case{"v10.mp3", false}, Case{"names.aiff", false}}) {
    // Each input runs with and without the named set, ten runs in all; only the title should come
    // out differently between the two.
    for (const bool named : {true, false}) {
      SCOPED_TRACE(std::string(c.input) + (c.piped ? " from a pipe" : "") +
                   (named ? " with CP932 named" : ""));
      const std::string output = Path("out.ogg");
      std::vector<std::string> arguments{"encode", "-o", output};
      if (named)
        arguments.insert(arguments.end(), {"--input-charset", "CP932"});
      playertest::Child::Setup setup;
      // A fixed locale keeps the result from depending on the one the tests are started in.
      setup.environment = {"LC_ALL=C.UTF-8"};
      if (c.piped) {
        arguments.push_back("-");
        setup.stdinPipe = true;
      } else {
        arguments.push_back(Path(c.input));
      }
      playertest::Child child(Command(arguments), root_ + "/run", setup);
      if (c.piped) {
        // The input must be closed after the last byte: the program reads up to the end of the
        // pipe, and Wait would otherwise hang on a child that is still waiting for more.
        child.Feed(ReadBytes(Path(c.input)));
        child.CloseInput();
      }
      Result result = child.Wait();
      ASSERT_EQ(result.exitCode, 0) << result.err;
      const std::vector<std::string> fields = FieldsOf(output);
      // Without a named set the title is expected as its raw bytes, which are not UTF-8, and not
      // with substitutes in it. The comment keeps its bytes in both runs.
      ExpectFieldsAmong(
          {"ARTIST=" + artist, "COMMENT=" + wrong, "TITLE=" + (named ? titleUtf8 : title)}, fields);
      // What no set decodes is kept as it is, and said.
      std::string said = result.err;
      // Put in lower case so that the checks below look for the field's name and not for its
      // spelling in the message.
      std::transform(said.begin(), said.end(), said.begin(),
                     [](unsigned char letter) { return std::tolower(letter); });
      EXPECT_TRUE(Contains(said, "comment")) << result.err;
      // The title is reported only when no set was named, since CP932 decodes it. The artist is
      // UTF-8 and gives no reason for a message in either run.
      EXPECT_EQ(Contains(said, "title"), !named) << result.err;
      EXPECT_FALSE(Contains(said, "artist")) << result.err;
      // The next run writes to the same path, so it must find no output there, and a stale one
      // can't pass for its result.
      fs::remove(output);
    }
  }
}

// The Ogg file with its second packet, the comment packet on pages of its own as every encoder
// writes it, replaced by `comments`; the pages after it are numbered on.
Bytes WithCommentPacket(const Bytes& file, Bytes comments) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  // The whole file goes into libogg's buffer at once, so the loop below can take page after page
  // without feeding in more.
  std::memcpy(ogg_sync_buffer(&sync, static_cast<long>(file.size())), file.data(), file.size());
  ogg_sync_wrote(&sync, static_cast<long>(file.size()));
  std::vector<Bytes> pages;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    // A page only points into the sync buffer, so header and body are copied while that buffer
    // still exists.
    Bytes bytes(page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    pages.push_back(std::move(bytes));
  }
  ogg_sync_clear(&sync);
  auto packetsEnding = [](Bytes& bytes) {
    // A page header is 27 bytes and one more for each segment, with the number of segments in byte
    // 26. A page of one segment has its body at 28. The view points into `bytes` and owns nothing.
    ogg_page view{bytes.data(), 27 + bytes[26], bytes.data() + 27 + bytes[26],
                  static_cast<long>(bytes.size()) - 27 - bytes[26]};
    return ogg_page_packets(&view);
  };
  // Looks for the first page after the old comment packet. Pages on which no packet ends are still
  // inside it, and one more step passes the page where it ends: a packet on pages 1 and 2 leaves
  // `audio` at 3.
  std::size_t audio = 1;
  while (audio < pages.size() && packetsEnding(pages[audio]) == 0)
    ++audio;
  ++audio;
  Bytes out(pages[0]);
  ogg_stream_state stream;
  ogg_stream_init(&stream, ogg_page_serialno(&page));
  stream.b_o_s = 1;  // the identification page, kept, began the stream
  // Page 0 is the kept one, so the new comment pages are numbered from 1.
  stream.pageno = 1;
  ogg_packet packet{};
  packet.packet = comments.data();
  packet.bytes = static_cast<long>(comments.size());
  packet.packetno = 1;
  ogg_stream_packetin(&stream, &packet);
  // Flushing puts out even a page that is not full, so the comment packet ends its own page and
  // the audio begins on a new one.
  while (ogg_stream_flush(&stream, &page) != 0) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
  for (std::size_t i = audio; i < pages.size(); ++i) {
    Bytes& bytes = pages[i];
    // Goes on from the number after the last comment page. The new packet may take more or fewer
    // pages than the old one, and a gap in the numbers would read as lost pages.
    const auto number = static_cast<std::uint32_t>(stream.pageno++);
    for (int b = 0; b < 4; ++b)
      bytes[18 + b] = static_cast<std::uint8_t>(number >> (8 * b));
    ogg_page view{bytes.data(), 27 + bytes[26], bytes.data() + 27 + bytes[26],
                  static_cast<long>(bytes.size()) - 27 - bytes[26]};
    // The checksum covers the page number, so it is made anew once the number is in place. It is
    // written through the view into `bytes`, so it has to come before the copy into `out`.
    ogg_page_checksum_set(&view);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  ogg_stream_clear(&stream);
  return out;
}

TEST_F(TagsCli, VorbisCommentsKeepTheirOrderNamesAndEmptyValues) {
  const std::string wav = MakeWav("tone.wav", 0.5);
  // What describes the old encoding goes; who made the file (ENCODED-BY) stays.
  const std::vector<std::string> stored{
      "TITLE=T",          "ARTIST=One",          "ENCODER=Lavf59.27.100",
      "ALBUMARTIST=Band", "ARTIST=Two",          "lowercase=x",
      "EMPTY=",           "ENCODED-BY=A Person", "LENGTH=500",
      "COMPOSER=W",       "ENCODING=LAME 3.100", "ENCODER_OPTIONS=-q 5",
      "Date=2001"};
  std::vector<std::string> flac{"flac", "-s", "-f", "-o", Path("in.flac")};
  std::vector<std::string> ogg{"oggenc", "-Q", "-o", Path("in.ogg")};
  // Both tools get the same fields in the same order, so one list of expectations can serve all
  // the inputs.
  for (const std::string& field : stored) {
    flac.push_back("--tag=" + field);
    ogg.insert(ogg.end(), {"-c", field});
  }
  flac.push_back(wav);
  ogg.push_back(wav);
  Tool(flac);
  Tool(ogg);
  // ffmpeg sorts and merges what -metadata gives it; the OpusTags packet is written here instead.
  Tool({"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-c:a", "libopus", Path("made.opus")});
  // The packet starts with its mark, then the vendor's length, 6, in little-endian order, and the
  // vendor. The count and the fields follow, each with its length in front.
  Bytes tags{'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 6, 0, 0, 0, 'v', 'e', 'n', 'd', 'o', 'r'};
  // Lowest byte first: the 13 fields give 0D 00 00 00. Both variables share one `auto`, so `b` has
  // to be unsigned like the count.
  for (auto count = static_cast<std::uint32_t>(stored.size()), b = 0u; b < 4; ++b)
    tags.push_back(static_cast<std::uint8_t>(count >> (8 * b)));
  for (const std::string& field : stored) {
    for (auto length = static_cast<std::uint32_t>(field.size()), b = 0u; b < 4; ++b)
      tags.push_back(static_cast<std::uint8_t>(length >> (8 * b)));
    tags.insert(tags.end(), field.begin(), field.end());
  }
  WriteBytes(Path("in.opus"), WithCommentPacket(ReadBytes(Path("made.opus")), tags));
  // Nine of the 13 fields: ENCODER, LENGTH, ENCODING and ENCODER_OPTIONS are gone, and the rest
  // stand in the order they had.
  const std::vector<std::string> kept{
      "TITLE=T", "ARTIST=One",          "ALBUMARTIST=Band", "ARTIST=Two", "lowercase=x",
      "EMPTY=",  "ENCODED-BY=A Person", "COMPOSER=W",       "Date=2001"};
  // -a names no spelling; its field takes the encoder's.
  const std::vector<std::string> edited{"TITLE=T",      "artist=Given",   "ALBUMARTIST=Band",
                                        "lowercase=x",  "EMPTY=",         "ENCODED-BY=A Person",
                                        "composer=New", "composer=Newer", "Date=2001",
                                        "NEW=n"};
  struct Case {
    std::vector<std::string> options;
    // A reference to one of the two lists above, which live as long as the cases do.
    const std::vector<std::string>& fields;
  };
  // The two composers are given with NEW between them, yet both are expected where the file's
  // COMPOSER stood, in the spelling given. NEW, which the file lacks, comes last.
  const Case cases[] = {
      {{}, kept},
      {{"-a", "Given", "-c", "composer=New", "-c", "NEW=n", "-c", "composer=Newer"}, edited},
      {{"--riff"}, kept},
  };
  for (const char* input : {"in.flac", "in.ogg", "in.opus"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(input) + " " + testing::PrintToString(c.options));
      const bool riff = !c.options.empty() && c.options.front() == "--riff";
      const std::string output = Path(riff ? "out.wav" : "out.ogg");
      std::vector<std::string> arguments{"encode", "-o", output};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      arguments.push_back(Path(input));
      Result result = Run(arguments);
      ASSERT_EQ(result.exitCode, 0) << result.err;
      std::string plain = output;
      if (riff) {
        ASSERT_EQ(Run({"unwrap", output, Path("unwrapped.ogg")}).exitCode, 0);
        plain = Path("unwrapped.ogg");
      }
      // A copy, because in.flac takes a field out while the other inputs still need the full list.
      std::vector<std::string> expected = c.fields;
      // flac stores no field with an empty value; oggenc does.
      if (std::string(input) == "in.flac")
        std::erase(expected, "EMPTY=");
      // Compared as a whole list, so order, spelling and a field too many all count here, unlike
      // with ExpectFieldsAmong.
      EXPECT_EQ(StoredFieldsOf(plain), expected);
      fs::remove(output);
      // Only the --riff run makes this file; removing one that does not exist is no error.
      fs::remove(Path("unwrapped.ogg"));
    }
  }
}

// However late a signal comes, the old output is either left as it was and the run says it was
// cancelled, or the new one is complete and in place and the run says it succeeded. A large
// picture makes the comment rewrite after the encoding a good part of the run, and the signals
// are spread over a whole run's length so that several land in it.
TEST_F(TagsCli, ASignalDuringTheTagRewriteCancelsOrComesAfterTheMove) {
  const std::string wav = MakeWav("tone.wav", 0.3);
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
               0,    0,   4,   0,   0,    0,    4,    8,    2, 0, 0, 0,  0,   0,   0,   0};
  // The header describes a 4 x 4 image and the rest of the 6 MiB is filler. As base64 the picture
  // takes up about 8 MiB of the comment header.
  png.resize(6u << 20, 0x55);
  WriteBytes(Path("cover.png"), png);
  const Bytes old = {'o', 'l', 'd'};
  // -f lets the run replace the old output that each step puts in place first.
  const std::vector<std::string> arguments{
      "encode", "-f", "--picture", Path("cover.png"), "-o", Path("out.ogg"), wav};
  // A full run without a signal gives the time by which the signals are spread, so the test adapts
  // to slow and fast machines.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(arguments).exitCode, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  int cancelled = 0;
  for (int step = 0; step < 12; ++step) {
    SCOPED_TRACE(step);
    // Put back for each step, since a run that was not cancelled has replaced it.
    WriteBytes(Path("out.ogg"), old);
    playertest::Child child(Command(arguments), root_ + "/run", {});
    // Step 0 sends the signal at once, step 5 after half the measured time, and step 11 after 1.1
    // times it, when the run may already be over.
    std::this_thread::sleep_for(whole * step / 10);
    child.Signal(SIGTERM);
    const Result result = child.Wait();
    // Before the program has its handlers in place, the signal ends it by default.
    if (result.exitCode == 128 + SIGTERM || result.exitCode == 1000 + SIGTERM) {
      ++cancelled;
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print the contents, which may be
      // megabytes long, if it failed.
      EXPECT_TRUE(ReadBytes(Path("out.ogg")) == old) << "the old output was replaced";
    } else {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      // A complete output holds the picture in base64 and so is larger than the picture, while the
      // old one has three bytes.
      EXPECT_GT(fs::file_size(Path("out.ogg")), png.size());
    }
    // The same three files must be there whichever way the run ended, so a cancelled one has to
    // clear away its unfinished work.
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"cover.png", "out.ogg", "tone.wav"}));
  }
  // If no run was cancelled, the check on the old output was never reached and the test would have
  // shown nothing about it.
  EXPECT_GT(cancelled, 0);
}

}  // namespace
