/*
 * Fills the decoding side of the input interface for a build without a decoding library: both
 * openers throw InputError whatever they are given, so no caller gets a null input back, and the
 * help text names what can still be read.
 */
#include "formats/input_error.h"
#include "inputs/pcm_input.h"
#include "random_access_input.h"

namespace player {

const char* const kInputFormatsHelp =
    "WAV files (integer PCM of 8 to 32 bits, 32-bit float, extensible) are read\n"
    "directly; this build has no decoding library, so it reads no other format.\n";

std::unique_ptr<PcmInput> OpenDecodedInput(const std::string& /*path*/) {
  throw InputError(
      "cannot read this file: this build reads WAV files of integer PCM (8 to 32 bits) or "
      "32-bit float only");
}

std::unique_ptr<PcmInput> OpenDecodedStream(std::unique_ptr<RandomAccessInput> /*input*/) {
  throw InputError(
      "cannot read this stream: this build reads WAV streams of integer PCM (8 to 32 bits) or "
      "32-bit float only");
}

}  // namespace player
