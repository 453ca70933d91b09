// What info and unwrap make of inputs that hold no Ogg stream: refused in words, early, and
// without reading them whole into memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "player/child_process.h"
#include "player/cli_fixture.h"
#include "player/wav_bytes.h"

namespace {

using playertest::Bytes;
using playertest::Child;
using playertest::PlayerCli;
using playertest::ReadBytes;
using playertest::Result;
using playertest::WriteBytes;
namespace fs = std::filesystem;

// Reading one of these inputs whole would take minutes and gigabytes; a run that has not ended
// by then has read far more than it should.
constexpr std::chrono::seconds kGivingUp{120};

class InspectionCli : public PlayerCli {
 protected:
  Result RunToEnd(std::vector<std::string> command) {
    Child child(std::move(command), root_ + "/run", {});
    std::optional<Result> result = child.WaitFor(kGivingUp);
    if (!result) {
      ADD_FAILURE() << "still running after " << kGivingUp.count() << " s";
      return Result{};
    }
    return *result;
  }
};

TEST_F(InspectionCli, FoldersAndDevicesAreRefusedWithTheReason) {
  const std::string device = "rorovidu: /dev/zero: this is a device, not a file or a pipe\n";
  const std::string folder = "rorovidu: " + work_ + ": cannot read " + work_ + ": Is a directory\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"info", "/dev/zero"}, device},
      {{"unwrap", "/dev/zero", Path("out.ogg")}, device},
      {{"info", work_}, folder},
      {{"unwrap", work_, Path("out.ogg")}, folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Result result = RunToEnd(Command(c.arguments));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
  }
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(InspectionCli, InputsWithNoOggPageEarlyOnAreNoOggFiles) {
  ASSERT_EQ(Run({"encode", "--test-signal", "1", "-o", Path("song.ogg")}).exitCode, 0);
  const Bytes song = ReadBytes(Path("song.ogg"));
  auto junkThenSong = [&song](std::size_t junk) {
    Bytes bytes(junk, 'j');
    bytes.insert(bytes.end(), song.begin(), song.end());
    return bytes;
  };
  // The first page may start anywhere in the first MiB; an input with none there is no Ogg file.
  constexpr std::size_t kSearched = std::size_t{1} << 20;
  WriteBytes(Path("empty.ogg"), {});
  WriteBytes(Path("zeros.ogg"), Bytes(5000, 0));
  WriteBytes(Path("late.ogg"), junkThenSong(kSearched));
  WriteBytes(Path("early.ogg"), junkThenSong(kSearched - 1));
  WriteBytes(Path("sparse.ogg"), {});
  fs::resize_file(Path("sparse.ogg"), std::uintmax_t{20} << 30);
  for (const char* name : {"empty.ogg", "zeros.ogg", "late.ogg", "sparse.ogg"}) {
    SCOPED_TRACE(name);
    Result result = RunToEnd(Command({"info", Path(name)}));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "") << "a report of nothing";
    EXPECT_EQ(result.err, "rorovidu: " + Path(name) + ": not an Ogg file\n");
  }
  Result early = Run({"info", Path("early.ogg")});
  EXPECT_EQ(early.exitCode, 1);
  EXPECT_TRUE(playertest::Contains(early.out, "damage: 1048575 bytes before the first page"))
      << early.out;

  // An endless pipe, too, is given up on.
  Result piped =
      RunToEnd({"sh", "-c", "head -c 4294967296 /dev/zero | '" + program_ + "' info /dev/stdin"});
  EXPECT_EQ(piped.exitCode, 1);
  EXPECT_EQ(piped.out, "");
  EXPECT_EQ(piped.err, "rorovidu: /dev/stdin: not an Ogg file\n");
}

TEST_F(InspectionCli, UnwrapGivesUpOnADataChunkWithNoOggPageEarlyOn) {
  const Bytes format = playertest::FormatBody(0x674F, 2, 44100, 16, 22664);
  Bytes wav = playertest::WavBuilder()
                  .chunk("fmt ", format)
                  .chunkDeclaring("data", 0xFFFFFF00u, {})
                  .build(0xFFFFFFF0);
  WriteBytes(Path("silent.wav"), wav);
  fs::resize_file(Path("silent.wav"), std::uintmax_t{5} << 30);
  Result result = RunToEnd(Command({"unwrap", Path("silent.wav"), Path("out.ogg")}));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "rorovidu: " + Path("silent.wav") + ": the data chunk holds no Ogg page\n");
  EXPECT_FALSE(fs::exists(Path("out.ogg")));
}

// A pipe cannot be read twice: its pages go out as they are found, and what follows the last
// one is held back until it proves to lie between pages. The result must be the file's.
TEST_F(InspectionCli, UnwrapReadsAPipeAsItReadsAFile) {
  ASSERT_EQ(Run({"encode", "--test-signal", "1", "-o", Path("song.ogg")}).exitCode, 0);
  const Bytes song = ReadBytes(Path("song.ogg"));
  const std::size_t half = song.size() / 2;
  Bytes damaged(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(half));
  damaged.insert(damaged.end(), 70000, 'j');  // more than a piece, between pages
  Bytes rest(song.begin() + static_cast<std::ptrdiff_t>(half), song.end());
  damaged.insert(damaged.end(), rest.begin(), rest.end());
  damaged.insert(damaged.end(), 9, 't');
  // What is left of a page cut off in the middle, before the last page: its head declares a body
  // longer than everything behind it, and the last page must still come out.
  Bytes cutBeforeLast = song;
  std::size_t lastPage = song.size() - 4;
  while (std::memcmp(song.data() + lastPage, "OggS", 4) != 0)
    --lastPage;
  Bytes cutHead = {'O', 'g', 'g', 'S', 0, 0};
  cutHead.resize(26, 0x11);
  cutHead.push_back(255);
  cutHead.resize(cutHead.size() + 255, 255);
  cutBeforeLast.insert(cutBeforeLast.begin() + static_cast<std::ptrdiff_t>(lastPage),
                       cutHead.begin(), cutHead.end());
  struct Case {
    const char* name;
    const Bytes& stream;
    std::size_t leftOut;  // junk after the last page
  };
  const Case cases[] = {
      {"a healthy stream", song, 0},
      {"junk inside and after the stream", damaged, 9},
      {"a cut page before the last one", cutBeforeLast, 0},
  };
  const Bytes format = playertest::FormatBody(0x674F, 2, 44100, 16, 22664);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("in.wav"), playertest::WavBuilder()
                                   .chunk("fmt ", format)
                                   .chunk("data", c.stream)
                                   .chunk("LIST", playertest::InfoListBody({{"INAM", "x"}}))
                                   .build());
    Result fromFile = Run({"unwrap", Path("in.wav"), Path("file.ogg")});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    Result fromPipe = RunToEnd({"sh", "-c",
                                "cat '" + Path("in.wav") + "' | '" + program_ +
                                    "' unwrap /dev/stdin '" + Path("pipe.ogg") + "'"});
    ASSERT_EQ(fromPipe.exitCode, 0) << fromPipe.err;
    const Bytes expected(c.stream.begin(), c.stream.end() - static_cast<std::ptrdiff_t>(c.leftOut));
    EXPECT_EQ(ReadBytes(Path("file.ogg")), expected);
    EXPECT_EQ(ReadBytes(Path("pipe.ogg")), expected);
    const std::string leftOut = c.leftOut == 0 ? ""
                                               : ": left out " + std::to_string(c.leftOut) +
                                                     " bytes after the last Ogg page\n";
    EXPECT_EQ(fromFile.err, leftOut.empty() ? "" : "rorovidu: " + Path("in.wav") + leftOut);
    EXPECT_EQ(fromPipe.err, leftOut.empty() ? "" : "rorovidu: /dev/stdin" + leftOut);
  }
}

// info names the codec of every logical stream and its basic facts, whether the file holds
// another codec than Vorbis, several streams one after another, or several side by side.
TEST_F(InspectionCli, InfoNamesEveryStreamAndItsCodec) {
  const std::string wav = MakeWav("in.wav", 0.5);
  auto ffmpeg = [&](std::vector<std::string> arguments) {
    std::vector<std::string> command{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Result made = RunTool(command);
    EXPECT_EQ(made.exitCode, 0) << made.err;
  };
  ffmpeg({"-i", wav, "-c:a", "libopus", "-metadata", "title=Opus title", Path("opus.ogg")});
  ffmpeg({"-i", wav, "-c:a", "flac", Path("flac.ogg")});
  ffmpeg({"-i", wav, "-i", wav, "-map", "0", "-map", "1", "-c:a", "libvorbis", "-ac:1", "1",
          Path("two.ogg")});
  ASSERT_EQ(Run({"encode", "-q", "0.4", "-t", "First", "-o", Path("vorbis.ogg"), wav}).exitCode, 0);
  Bytes chained = ReadBytes(Path("vorbis.ogg"));
  const Bytes opus = ReadBytes(Path("opus.ogg"));
  chained.insert(chained.end(), opus.begin(), opus.end());
  WriteBytes(Path("chained.ogg"), chained);
  struct Case {
    const char* file;
    int exitCode;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"opus.ogg",
       1,
       {"Ogg streams: 1, the first Opus, not Vorbis", "logical stream 1 of 1: Opus",
        "  channels: 2", "  pre-skip: 312 samples", "    title=Opus title",
        "  duration: 0:01 (0.500 s)", "  end of stream: yes", "damage: none"}},
      {"flac.ogg",
       1,
       {"logical stream 1 of 1: FLAC", "  sample rate: 44100 Hz", "  bits per sample: 16",
        "  duration: 0:01 (0.500 s)"}},
      {"chained.ogg",
       0,
       {"Ogg Vorbis stream:", "    title=First",
        "  pages of other streams: ", "logical stream 2 of 2: Opus (chained)",
        "    title=Opus title", "  duration: 0:01 (0.500 s)"}},
      {"two.ogg",
       0,
       {"Ogg Vorbis stream:", "logical stream 2 of 2: Vorbis (multiplexed)", "  channels: 1",
        "  sample rate: 44100 Hz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Result info = Run({"info", Path(c.file)});
    EXPECT_EQ(info.exitCode, c.exitCode) << info.out << info.err;
    for (const std::string& line : c.lines)
      EXPECT_TRUE(playertest::Contains(info.out, line + (line.back() == ' ' ? "" : "\n")))
          << line << "\n"
          << info.out;
    EXPECT_FALSE(playertest::Contains(info.out, "this is no Vorbis stream")) << info.out;
  }
}

}  // namespace
