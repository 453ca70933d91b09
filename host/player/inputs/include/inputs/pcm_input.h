// Decoded audio as the encoder takes it: interleaved little-endian PCM in one fixed format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "formats/byte_input.h"
#include "inputs/track_tags.h"
#include "inputs/wav_parser.h"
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
  // Back to the first frame; false when the input cannot go back: a WAV read from a pipe, or a
  // decoded pipe whose start has left the stretch the decoder keeps of it.
  virtual bool Rewind() = 0;
  // As the input holds them: in UTF-8 where its format says so, else in a set nobody recorded
  // (WAV INFO texts, AIFF's text chunks), which the tag reading decides.
  virtual const TrackTags& tags() const = 0;
  // A word for the user about the input itself (that it is lossy already), shown once.
  virtual std::optional<std::string> notice() const { return std::nullopt; }
  // A warning about what reading found (that the input ended before its header said it would),
  // for once the input has been read to its end; the samples read are still good.
  virtual std::optional<std::string> warning() const { return std::nullopt; }
};

class RandomAccessInput;

// The samples of a WAV file whose header has been read; `input` stands at the first sample.
std::unique_ptr<PcmInput> MakeWavInput(std::unique_ptr<ByteInput> input, WavLayout layout);

// Any file the build's decoding library reads (libsndfile), at the sample width the encoder
// takes, or as 32-bit float. Throws InputError in a build without one.
std::unique_ptr<PcmInput> OpenDecodedInput(const std::string& path);
// Any stream the decoding library reads, through callbacks: a pipe kept on disk as it is read,
// or a region of a file. Throws InputError.
std::unique_ptr<PcmInput> OpenDecodedStream(std::unique_ptr<RandomAccessInput> input);
// What the help says about the inputs the build reads, in whole lines.
extern const char* const kInputFormatsHelp;

// "-" reads standard input. WAV files and streams are read directly; other files, WAV files
// whose samples need decoding and RIFF-wrapped Ogg Vorbis through the decoding library. Throws
// InputError or FileError. With `ignoreLength` a WAV's samples run to the end of the input,
// whatever its data chunk declares (oggenc's --ignorelength, for streams over 4 GiB).
std::unique_ptr<PcmInput> OpenPcmInput(const std::string& path, bool ignoreLength = false);

}  // namespace player
