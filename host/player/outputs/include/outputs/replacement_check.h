// Whether an encoding may put its output where a file already is. An older output of this
// program is replaced without asking; anything else only when the user says so.
#pragma once

#include <optional>
#include <string>

namespace player {

// Nothing when `output` may be written: it does not exist, it is a device or a pipe written in
// place, or it is a plain or RIFF-wrapped Ogg Vorbis file the user may write; `force` allows
// every regular file. Otherwise why not, naming the file and the option that allows it. Symbolic
// links are followed: what counts is the file they lead to.
std::optional<std::string> ReplacementRefusal(const std::string& output, bool force);

}  // namespace player
