// A serial number of the user's choice for a finished stream. The encoder draws its own, so the
// pages it wrote are given the chosen one afterwards, each with its checksum made anew; nothing
// else in the stream refers to the number.
#pragma once

#include <cstdint>

#include "system/files.h"

namespace player {

// Rewrites every page of the one logical stream in `file` in place: the whole file, or with
// `riff` the data chunk of the RIFF WAVE file that wraps it. Throws FileError, or InputError for
// bytes that are no run of whole Ogg pages.
void SetStreamSerial(File& file, bool riff, std::uint32_t serial);

// Copies all of `from` to `to` from their starts (a scratch file to the stream it stood in for).
// Throws FileError.
void CopyWholeFile(File& from, File& to);

}  // namespace player
