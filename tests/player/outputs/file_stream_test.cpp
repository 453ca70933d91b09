/*
 * Checks the buffered output stream for the bytes it leaves behind, the position it reports and
 * the way it fails. The main test runs each list of writes and seeks through the stream and
 * through a plain byte array side by side, compares positions after each step and the contents
 * once the file is committed. The other two use targets that misbehave on purpose: a device that
 * is always full, and a pipe that cannot seek. In each test Finish comes after the last write,
 * since bytes may wait in the buffer until then.
 */
#include "outputs/file_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/files.h"
#include "vss/result_codes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Owns a new temporary folder and deletes it with its contents on destruction. Declare it before
// the streams and files that use it, so that it is destroyed after them.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "file_stream_test.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened reads as empty, so a missing output shows as a mismatch with the
// model.
Bytes ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Seed 1 gives 1, 14, 27 and so on, modulo 256. As 13 is odd, the values repeat only after 256
// bytes, and another seed changes each byte, so data written at the wrong place shows.
Bytes Pattern(std::size_t length, std::uint8_t seed) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  return bytes;
}

// One stream operation and what a plain byte array does with it, so the buffered stream can be
// compared against the obvious model.
struct Op {
  enum Kind { Write, SeekBegin, SeekEnd } kind;
  std::size_t length = 0;
};

// A write overlays what is there and grows the array only past its end: with 100 bytes, a seek to
// the beginning and a write of 10 leave the size at 100 and the position at 10.
void ApplyToModel(const Op& op, Bytes& model, std::size_t& position, std::uint8_t seed) {
  if (op.kind == Op::SeekBegin) {
    position = 0;
  } else if (op.kind == Op::SeekEnd) {
    position = model.size();
  } else {
    Bytes data = Pattern(op.length, seed);
    if (model.size() < position + data.size())
      model.resize(position + data.size());
    std::copy(data.begin(), data.end(), model.begin() + static_cast<std::ptrdiff_t>(position));
    position += data.size();
  }
}

TEST(FileStream, WritesAndSeeksLikeAPlainFile) {
  struct Case {
    const char* name;
    std::size_t bufferSize;
    std::vector<Op> ops;
  };
  // The RIFF writer's pattern: a placeholder, the pages, an append at the end, the header over the
  // placeholder; with writes smaller than, equal to and larger than the buffer.
  const std::vector<Op> riffPattern = {{Op::Write, 66},   {Op::Write, 3000}, {Op::Write, 27},
                                       {Op::Write, 4096}, {Op::Write, 1},    {Op::SeekEnd},
                                       {Op::Write, 40},   {Op::SeekBegin},   {Op::Write, 66}};
  // The RIFF pattern reaches 7190 bytes before the append and 7230 after it; the last write then
  // ends at position 66 without changing the size. In the 64-byte case the writes of 1 and 63
  // together fill the buffer exactly.
  const Case cases[] = {
      {"small buffer", 16, riffPattern},
      {"default buffer", player::FileStream::kDefaultBufferSize, riffPattern},
      {"writes exactly the buffer size",
       64,
       {{Op::Write, 64}, {Op::Write, 64}, {Op::Write, 1}, {Op::Write, 63}}},
      {"overwrite inside, then carry on at the end",
       32,
       {{Op::Write, 100}, {Op::SeekBegin}, {Op::Write, 10}, {Op::SeekEnd}, {Op::Write, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file("out.bin");
    Bytes model;
    std::size_t modelPosition = 0;
    {
      // The stream works on the file held by the pending output, so it is declared second and
      // destroyed first. Both are gone before the file is read back by name.
      player::PendingOutput output(path);
      player::FileStream stream(output.file(), c.bufferSize);
      std::uint8_t seed = 1;
      for (const Op& op : c.ops) {
        ApplyToModel(op, model, modelPosition, seed);
        if (op.kind == Op::Write) {
          Bytes data = Pattern(op.length, seed);
          VssULong written = 0;
          ASSERT_EQ(stream.Write(data.data(), static_cast<VssULong>(data.size()), &written),
                    VSS_OK);
          EXPECT_EQ(written, data.size());
        } else {
          ASSERT_EQ(stream.Seek(0, op.kind == Op::SeekBegin ? kSeekBegin : kSeekEnd, 0), VSS_OK);
        }
        ++seed;
        VssULong position = 0;
        // The reported position must include bytes still in the buffer, so it is checked after
        // each operation and not just at the end.
        ASSERT_EQ(stream.GetPosition(&position, 0), VSS_OK);
        EXPECT_EQ(position, modelPosition);
      }
      // Finish has to succeed before Commit, or the file could be put in place without its last
      // buffered bytes.
      ASSERT_TRUE(stream.Finish());
      output.Commit();
    }
    EXPECT_EQ(ReadBack(path), model);
  }
}

TEST(FileStream, AFullDeviceFailsTheWriteAndEveryOneAfter) {
  // Linux lets /dev/full be opened for writing, but each write to it fails with ENOSPC.
  player::File device = player::File::OpenExistingForWriting("/dev/full");
  player::FileStream stream(device, 1024);
  const Bytes data = Pattern(700, 3);
  VssULong first = VSS_OK;
  int writes = 0;
  // The first 700 bytes fit in the 1024-byte buffer; the second 700 would make 1400, so the buffer
  // must go to the device and the error appears. The limit of 10 ends the loop if no write ever
  // fails.
  while (first == VSS_OK && writes < 10) {
    first = stream.Write(data.data(), static_cast<VssULong>(data.size()), nullptr);
    ++writes;
  }
  EXPECT_EQ(first, player::kStatusStreamFailed);
  EXPECT_EQ(writes, 2)
      << "the buffer should have been written out when the second write did not fit";
  EXPECT_EQ(stream.error(), ENOSPC);
  // One byte is far less than the buffer holds, yet it must be refused: the failure is remembered.
  EXPECT_EQ(stream.Write(data.data(), 1, nullptr), player::kStatusStreamFailed);
  EXPECT_FALSE(stream.Finish());
}

// A pipe cannot seek; the stream still counts its position, and a refused seek spoils nothing.
TEST(FileStream, OnAPipeCountsThePositionAndRefusesSeeks) {
  TempFolder folder;
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader opens first and without blocking: a blocking open would wait for a writer that this
  // same thread has yet to open.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    player::File pipe = player::File::OpenExistingForWriting(fifo);
    player::FileStream stream(pipe, 16);
    const Bytes data = Pattern(40, 9);
    ASSERT_EQ(stream.Write(data.data(), 40, nullptr), VSS_OK);
    EXPECT_NE(stream.Seek(0, kSeekBegin, 0), VSS_OK);
    VssULong position = 0;
    stream.GetPosition(&position, 0);
    EXPECT_EQ(position, 40u);
    EXPECT_TRUE(stream.Finish());
    // Unlike a failed write, the refused seek must not be recorded as the stream's error.
    EXPECT_EQ(stream.error(), 0);
    // Room for 64 bytes lets the read return more than the 40 written, so surplus output would be
    // noticed.
    Bytes received(64);
    EXPECT_EQ(read(reader, received.data(), received.size()), 40);
    received.resize(40);
    EXPECT_EQ(received, data);
  }
  close(reader);
}

}  // namespace
