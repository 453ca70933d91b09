#include "random_access_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "formats/input_error.h"
#include "player/wav_bytes.h"
#include "system/files.h"

namespace {

using playertest::Bytes;

Bytes Pattern(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// A real pipe with a writer that sends `bytes` in small pieces and then closes it, so reads see
// the short answers a pipe gives.
class Pipe {
 public:
  explicit Pipe(Bytes bytes) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    readEnd_ = ends[0];
    writer_ = std::thread([bytes = std::move(bytes), out = ends[1]] {
      for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t piece = std::min<std::size_t>(1000, bytes.size() - done);
        const ssize_t put = write(out, bytes.data() + done, piece);
        if (put <= 0)
          break;
        done += static_cast<std::size_t>(put);
      }
      close(out);
    });
  }
  ~Pipe() { writer_.join(); }
  // The read end as standard input would be: the test process keeps it open for the SpooledPipe.
  player::File ReadEnd() {
    EXPECT_EQ(dup2(readEnd_, STDIN_FILENO), STDIN_FILENO);
    close(readEnd_);
    return player::File::StandardInput();
  }

 private:
  int readEnd_ = -1;
  std::thread writer_;
};

class SavedStandardInput {
 public:
  SavedStandardInput() : saved_(dup(STDIN_FILENO)) {}
  ~SavedStandardInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

Bytes ReadAt(player::RandomAccessInput& input, std::uint64_t position, std::size_t length) {
  Bytes bytes(length);
  bytes.resize(input.ReadAt(position, bytes.data(), length));
  return bytes;
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t length) {
  from = std::min(from, bytes.size());
  length = std::min(length, bytes.size() - from);
  return Bytes(bytes.begin() + from, bytes.begin() + from + length);
}

// A decoder jumps about: ahead past what arrived, back to the start, and beyond the end.
TEST(SpooledPipe, AnswersEveryPositionInAnyOrderAsTheBytesWere) {
  SavedStandardInput saved;
  const Bytes sent = Pattern(300000);
  Pipe pipe(sent);
  player::SpooledPipe input(pipe.ReadEnd());
  const std::pair<std::uint64_t, std::size_t> reads[] = {
      {0, 12}, {200000, 5000}, {4, 100}, {0, 300000}, {299990, 100}, {123457, 1}, {400000, 10},
  };
  for (const auto& [position, length] : reads) {
    SCOPED_TRACE(position);
    EXPECT_EQ(ReadAt(input, position, length), Slice(sent, position, length));
  }
  EXPECT_EQ(input.Length(), 300000u);
  EXPECT_EQ(input.LengthToEnd(), 300000u);
}

TEST(SpooledPipe, LearnsItsLengthOnlyAtTheEnd) {
  SavedStandardInput saved;
  Pipe pipe(Pattern(70000));
  player::SpooledPipe input(pipe.ReadEnd());
  EXPECT_EQ(ReadAt(input, 0, 10).size(), 10u);
  EXPECT_EQ(input.Length(), std::nullopt);
  EXPECT_EQ(input.LengthToEnd(), 70000u);
  EXPECT_EQ(input.Length(), 70000u);
}

// Once spooling stops, the stream is read straight through: the bytes kept so far first, then
// the pipe, with a skip ahead read and dropped.
TEST(SpooledPipe, ReadsOnInOrderOnceSpoolingStops) {
  SavedStandardInput saved;
  const Bytes sent = Pattern(200000);
  Pipe pipe(sent);
  player::SpooledPipe input(pipe.ReadEnd());
  EXPECT_EQ(ReadAt(input, 0, 44), Slice(sent, 0, 44));
  input.StopSpooling();
  EXPECT_EQ(ReadAt(input, 44, 1000), Slice(sent, 44, 1000));
  EXPECT_EQ(ReadAt(input, 1044, 70000), Slice(sent, 1044, 70000));
  EXPECT_EQ(ReadAt(input, 100000, 50000), Slice(sent, 100000, 50000));
  EXPECT_EQ(ReadAt(input, 150000, 60000), Slice(sent, 150000, 60000));
  EXPECT_EQ(ReadAt(input, 200000, 10).size(), 0u);
}

// A decoder that reads in order keeps only a window of the pipe on disk; going back behind it is
// an error, never bytes that read as zeros.
TEST(SpooledPipe, KeepsOnlyAWindowBehindTheReadsOnceAsked) {
  SavedStandardInput saved;
  const Bytes sent = Pattern(1000000);
  Pipe pipe(sent);
  player::SpooledPipe input(pipe.ReadEnd());
  EXPECT_EQ(ReadAt(input, 0, 4096), Slice(sent, 0, 4096));
  input.KeepOnlyRecent(200000);
  for (std::uint64_t position = 4096; position < 900000; position += 4096) {
    ASSERT_EQ(ReadAt(input, position, 4096), Slice(sent, position, 4096)) << position;
  }
  // Within the window, going back still works.
  EXPECT_EQ(ReadAt(input, 750000, 1000), Slice(sent, 750000, 1000));
  EXPECT_THROW(ReadAt(input, 100000, 1000), player::InputError);
  EXPECT_THROW(ReadAt(input, 0, 10), player::InputError);
  EXPECT_EQ(input.LengthToEnd(), 1000000u);
  EXPECT_EQ(ReadAt(input, 999000, 2000), Slice(sent, 999000, 1000));
}

TEST(InputRegion, ShowsOnlyItsPartOfTheInput) {
  SavedStandardInput saved;
  const Bytes sent = Pattern(5000);
  for (const std::optional<std::uint64_t>& length :
       {std::optional<std::uint64_t>(1000), std::optional<std::uint64_t>(),  // to the end
        std::optional<std::uint64_t>(9000)}) {  // declares more than there is
    SCOPED_TRACE(length ? std::to_string(*length) : "to the end");
    Pipe pipe(sent);
    player::InputRegion region(std::make_unique<player::SpooledPipe>(pipe.ReadEnd()), 66, length);
    const std::size_t expected = length && *length < 5000 - 66 ? *length : 5000 - 66;
    EXPECT_EQ(ReadAt(region, 0, 10000), Slice(sent, 66, expected));
    EXPECT_EQ(ReadAt(region, expected - 2, 10), Slice(sent, 66 + expected - 2, 2));
    EXPECT_EQ(region.LengthToEnd(), expected);
  }
}

}  // namespace
