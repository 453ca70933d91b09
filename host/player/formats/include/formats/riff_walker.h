// One walk over a RIFF file's chunks, for a file held in memory, a file on disk or a pipe alike:
// a chunk header, then its body read or passed over by the caller, then the next header. It
// counts the bytes taken, since a pipe cannot say where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/byte_input.h"

namespace player {

struct ChunkHeader {
  std::string id;
  std::uint32_t size = 0;
  // Where the eight bytes of the header begin.
  std::uint64_t start = 0;

  std::uint64_t body() const { return start + 8; }
  // The pad byte after an odd body.
  std::uint64_t padded() const { return std::uint64_t{size} + (size & 1); }
};

// What reading a chunk header met.
enum class ChunkStep {
  Chunk,     // a header
  End,       // the end of the input, where a header would begin
  CutShort,  // the end of the input, inside a header
  NoChunk,   // eight bytes that are no chunk header
};

class RiffWalker {
 public:
  // `position` is how far into the file the input already is.
  explicit RiffWalker(ByteInput& input, std::uint64_t position = 0)
      : input_(input), position_(position) {}

  // Reads the header at the current position; `chunk.start` is set whatever it meets.
  ChunkStep Next(ChunkHeader& chunk);

  // Fills the buffer unless the input ends first; answers the bytes read.
  std::size_t Read(void* buffer, std::size_t length);
  bool ReadExact(void* buffer, std::size_t length) { return Read(buffer, length) == length; }
  // Answers the bytes passed over, fewer only at the end.
  std::uint64_t Skip(std::uint64_t length);
  bool SkipExact(std::uint64_t length) { return Skip(length) == length; }
  // Inputs that can seek only.
  void SeekTo(std::uint64_t position);

  std::uint64_t position() const { return position_; }
  ByteInput& input() { return input_; }

 private:
  ByteInput& input_;
  std::uint64_t position_;
};

}  // namespace player
