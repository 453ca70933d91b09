// Decoded audio as the encoder takes it: interleaved little-endian PCM in one fixed format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "inputs/byte_input.h"
#include "inputs/wav_parser.h"
#include "tags/track_tags.h"
#include "vss/wave_format.h"

namespace player {

class PcmInput {
 public:
  virtual ~PcmInput() = default;
  virtual const VSSWaveFormat& format() const = 0;
  // PCM bytes of the whole input, when they are known before reading.
  virtual std::optional<std::uint64_t> totalBytes() const = 0;
  // Whole frames only; fills the buffer unless the input ends; 0 once it has. Throws InputError
  // when the input turns out damaged or cut short.
  virtual std::size_t Read(void* buffer, std::size_t length) = 0;
  // Back to the first frame; false when the input cannot go back (a pipe).
  virtual bool Rewind() = 0;
  virtual const TrackTags& tags() const = 0;
};

// The samples of a WAV file whose header has been read; `input` stands at the first sample.
std::unique_ptr<PcmInput> MakeWavInput(std::unique_ptr<ByteInput> input, WavLayout layout);

// Any file the build's decoding library reads (libsndfile), at the sample width the encoder
// takes, or as 32-bit float. Throws InputError in a build without one.
std::unique_ptr<PcmInput> OpenDecodedInput(const std::string& path);
// What the help says about the inputs the build reads, in whole lines.
extern const char* const kInputFormatsHelp;

// "-" reads a WAV stream from standard input. WAV files are read directly; other files, and WAV
// files whose samples need decoding, through OpenDecodedInput. Throws InputError or FileError.
std::unique_ptr<PcmInput> OpenPcmInput(const std::string& path);

}  // namespace player
