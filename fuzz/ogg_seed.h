// Small Ogg Vorbis streams made with libvorbis, as seeds for the targets that read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A tone of `frames` frames, with the given "KEY=value" comments.
std::vector<std::uint8_t> EncodeOggVorbis(int channels, long rate, int frames,
                                          const std::vector<std::string>& comments);

}  // namespace fuzz
