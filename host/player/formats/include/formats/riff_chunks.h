// Reading RIFF files held in memory: the chunk list, the format chunk's fields and LIST/INFO
// texts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vss/wave_format.h"

namespace player {

// The format tag of a RIFF WAVE file that wraps an Ogg Vorbis stream.
inline constexpr std::uint16_t kOggVorbisFormatTag = 0x674F;

// True when the first 12 bytes are a RIFF WAVE head.
bool IsRiffWaveHead(const std::uint8_t* bytes, std::size_t length);

struct RiffChunk {
  std::string id;
  std::uint64_t bodyOffset = 0;
  std::uint32_t declaredSize = 0;
  // What the file actually holds of the body: less than declared when it is cut short.
  std::uint64_t availableSize = 0;
};

struct RiffLayout {
  std::string form;  // "WAVE"
  std::uint32_t riffSize = 0;
  std::vector<RiffChunk> chunks;

  const RiffChunk* Find(const std::string& id) const;
};

std::uint16_t LittleEndian16(const std::uint8_t* bytes);
std::uint32_t LittleEndian32(const std::uint8_t* bytes);

// Nothing when the bytes do not start with a RIFF head. The walk stops at the first chunk that
// runs past the end of the bytes (it is listed, with what is available of it).
std::optional<RiffLayout> ReadRiffLayout(std::span<const std::uint8_t> bytes);

// The fields every format chunk begins with (cbSize 0); nothing when the body is shorter than
// those 16 bytes.
std::optional<VSSWaveFormat> DecodeFormatChunk(std::span<const std::uint8_t> body);

// The sub-chunks of a LIST body whose type is "INFO", as ids and texts with their NULs removed;
// empty when the body is of another type. Sub-chunks cut short end the list.
std::vector<std::pair<std::string, std::string>> ReadInfoTexts(std::span<const std::uint8_t> list);

// True when all four bytes are printable ASCII, as every chunk id is.
bool IsChunkId(const std::uint8_t* bytes);

}  // namespace player
