// Which build of libvorbis this program or module carries, for the version report.
#pragma once

namespace vorbis_build {

// How the linked libvorbis was built and, where the build carries code for more than one
// processor level, which of them this process runs: "the system's shared build",
// "static tuned build, x86-64-v3 code" and the like.
const char* Description();

// What --help says of the build: empty, or a paragraph (with a blank line before it) on the
// choice the build makes and how to override it.
const char* HelpText();

}  // namespace vorbis_build
