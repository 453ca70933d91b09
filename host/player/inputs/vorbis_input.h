// Ogg Vorbis inputs decoded with libvorbis itself. libsndfile keeps the whole comment header, and
// copies of it, for as long as the file is open: with a cover picture in it, several times the
// picture's size for the whole encode. Here the comments are read for the few texts a decoder
// hands on and then given back, and what libogg kept of the header with them.
#pragma once

#include <memory>

#include "inputs/pcm_input.h"
#include "random_access_input.h"

namespace player {

// The first logical stream of an input that StartsVorbisStream (vorbis_header_check.h), as 32-bit
// float samples, exactly as libsndfile decodes it: the samples after a lost page start afresh, and
// what follows the end of that stream (a chained one) is not read. `texts` false leaves tags()
// empty, for a named file, whose comments the tags are read from in full. Throws InputError.
std::unique_ptr<PcmInput> OpenVorbisInput(std::unique_ptr<RandomAccessInput> input, bool texts);

}  // namespace player
