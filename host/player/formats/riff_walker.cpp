/*
 * Steps through chunks by counting the bytes that Read and Skip really passed, not those asked
 * for, so the position stays right when the input ends early. Next takes its eight bytes through
 * Read, which leaves the position at the body.
 */
#include "formats/riff_walker.h"

#include "formats/riff_chunks.h"

namespace player {

ChunkStep RiffWalker::Next(ChunkHeader& chunk) {
  chunk.start = position_;
  std::uint8_t header[8];
  const std::size_t got = Read(header, sizeof header);
  if (got == 0)
    return ChunkStep::End;
  if (got < sizeof header)
    return ChunkStep::CutShort;
  // The eight bytes are already consumed here, and `chunk` keeps its former id and size.
  if (!IsChunkId(header))
    return ChunkStep::NoChunk;
  chunk.id.assign(reinterpret_cast<const char*>(header), 4);
  chunk.size = LittleEndian32(header + 4);
  return ChunkStep::Chunk;
}

std::size_t RiffWalker::Read(void* buffer, std::size_t length) {
  const std::size_t got = input_.Read(buffer, length);
  position_ += got;
  return got;
}

std::uint64_t RiffWalker::Skip(std::uint64_t length) {
  const std::uint64_t passed = input_.Skip(length);
  position_ += passed;
  return passed;
}

void RiffWalker::SeekTo(std::uint64_t position) {
  input_.SeekTo(position);
  position_ = position;
}

}  // namespace player
