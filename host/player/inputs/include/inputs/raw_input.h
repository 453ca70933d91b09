// Headerless PCM, as oggenc's --raw reads it: the layout comes from the command line.
#pragma once

#include <memory>
#include <string>

#include "inputs/pcm_input.h"

namespace player {

struct RawLayout {
  unsigned bits = 16;  // 8 (unsigned, as in WAV), 16, 24 or 32 (signed)
  unsigned channels = 2;
  unsigned rate = 44100;
  bool bigEndian = false;
};

// "-" reads standard input. Throws InputError when the file cannot be opened.
std::unique_ptr<PcmInput> OpenRawInput(const std::string& path, const RawLayout& layout);

}  // namespace player
