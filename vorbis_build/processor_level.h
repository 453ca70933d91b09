// Whether this processor, and the system running it, can execute code built for x86-64-v3.
#pragma once

namespace vorbis_build {

// True where every x86-64-v2 and x86-64-v3 instruction set is present and the system saves the
// AVX registers across task switches; always false on other architectures.
bool ProcessorHasX86_64_V3();

}  // namespace vorbis_build
