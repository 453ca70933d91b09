// What a file holds, told from its first bytes: Ogg Vorbis as this program writes it (plain, or
// wrapped in RIFF), or something else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace player {

enum class ContentKind { OggVorbis, RiffOggVorbis, Other };

// Enough of a file's start for ContentKindOf: the Ogg page and the RIFF chunks before the data.
inline constexpr std::size_t kContentHeadBytes = 4096;

ContentKind ContentKindOf(std::span<const std::uint8_t> head);

// Reads the head of the file at `path`; Other when it cannot be read. Throws nothing.
ContentKind ContentKindOfFile(const std::string& path);

}  // namespace player
