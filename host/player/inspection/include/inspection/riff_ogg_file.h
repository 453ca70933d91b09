// A RIFF WAVE file that wraps an Ogg Vorbis stream: where the stream is, and what the header
// says about it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/riff_chunks.h"

namespace player {

struct RiffOggFile {
  RiffLayout layout;
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t averageBytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::optional<std::uint32_t> factFrames;
  std::uint64_t dataOffset = 0;
  std::uint32_t dataDeclared = 0;
  std::uint64_t dataAvailable = 0;
  std::vector<std::pair<std::string, std::string>> infoTexts;  // as stored (ANSI code page)
};

// Nothing for a file that is no RIFF WAVE file. Throws InputError for a RIFF WAVE file that
// lacks its format or data chunk, or holds no Ogg Vorbis (format tag 0x674F).
std::optional<RiffOggFile> ReadRiffOggFile(std::span<const std::uint8_t> bytes);

// The same from a chunk list read some other way: `bodyOf` answers what is kept of a chunk's body
// (the format, fact and LIST chunks' at least).
using RiffChunkBody = std::function<std::span<const std::uint8_t>(const RiffChunk&)>;
RiffOggFile DescribeRiffOggFile(RiffLayout layout, const RiffChunkBody& bodyOf);

// Throws InputError as the above do, unless `format` is a format chunk that says Ogg Vorbis.
void RequireOggVorbisFormat(const RiffChunk* format, std::span<const std::uint8_t> body);

}  // namespace player
