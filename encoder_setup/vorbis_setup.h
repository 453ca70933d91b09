// Pieces of the libvorbisenc set-up that the encoder configuration and the dialog's estimates
// must do the same way, so the readouts describe the stream that an encoding would produce.
#pragma once

#include <cstdint>

#include <vorbis/codec.h>

#include "encoder_setup/library_guards.h"

namespace rorovidu {

// The fixed input the dialog's estimates describe.
inline constexpr int kEstimateChannels = 2;
inline constexpr long kEstimateRate = 44100;

// Quality is kept in hundredths; the library wants the fraction as a float.
float VorbisQuality(int hundredths);

// kbps from a record to the library's bits per second. A record comes back from the host as it was
// kept, so the product is saturated rather than left to overflow; a saturated rate is one the
// library refuses anyway.
long BitsPerSecond(std::int64_t kbps);

// Asks for the library's uncoupled template after the mode set-up and before
// vorbis_encode_setup_init.
void DecoupleChannels(vorbis_info* info);

}  // namespace rorovidu
