// Finds the format, the sample data and the INFO texts of a RIFF WAVE file, reading it front to
// back so that it works on a pipe as well as on a file.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/byte_input.h"
#include "inputs/track_tags.h"
#include "vss/wave_format.h"

namespace player {

struct WavLayout {
  // The samples as they stand in the file, with an extensible format resolved to tag 1 or 3.
  VSSWaveFormat format{};
  // The encoder cannot take these samples as they are (compressed, or 64-bit float); a decoding
  // library has to turn them into PCM.
  bool needsDecoding = false;
  std::uint64_t dataOffset = 0;
  // PCM bytes of whole frames; nothing when the header leaves the length open (a stream).
  std::optional<std::uint64_t> dataBytes;
  // What the data chunk declares, when the file holds fewer bytes than that (dataBytes then
  // counts the whole frames it holds).
  std::optional<std::uint64_t> declaredDataBytes;
  TrackTags tags;
};

// Reads from the start of `input` and leaves it at the first sample byte. Throws InputError for
// a file that is no WAVE file or is damaged; a file cut inside its samples is read as far as it
// goes.
WavLayout ParseWavHeader(ByteInput& input);

}  // namespace player
