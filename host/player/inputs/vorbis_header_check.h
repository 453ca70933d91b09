// A look at an Ogg Vorbis input's three headers before the decoding library opens it. libsndfile
// 1.2.0 loses the memory of its Vorbis set-up (5,784 bytes) whenever it fails on damaged
// headers, and says only that the file is malformed; the headers are read here first with
// libvorbis itself, which frees what it took, and damage is named.
#pragma once

#include <optional>
#include <string>

#include "random_access_input.h"

namespace player {

// What is wrong with the headers of an input whose first packet opens a Vorbis stream; nothing
// for a healthy one, and for any input that is no Ogg Vorbis stream at all.
std::optional<std::string> VorbisHeaderProblem(RandomAccessInput& input);

// Whether the input's first page opens a Vorbis stream.
bool StartsVorbisStream(RandomAccessInput& input);

}  // namespace player
