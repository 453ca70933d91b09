// The input of info and unwrap: an Ogg file, or one wrapped in RIFF, read once from start to end
// in pieces, so a file of any size costs bounded memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "formats/byte_input.h"
#include "formats/riff_walker.h"
#include "inspection/riff_ogg_file.h"
#include "system/files.h"

namespace player {

// A stream with no Ogg page this far into it is taken for something else, so neither a large
// file of another kind nor an endless pipe is read to its end.
inline constexpr std::uint64_t kOggSearchLimit = std::uint64_t{1} << 20;

// A regular file or a stream (a pipe, a socket). Throws FileError when it cannot be opened, and
// InputError for a folder or a device, which hold no file to inspect.
File OpenForInspection(const std::string& path);

// Answers false when it wants no more of the stream.
using OggPieceSink = std::function<bool(std::span<const std::uint8_t> piece)>;

struct WalkedFile {
  std::optional<RiffOggFile> riff;
  std::uint64_t size = 0;  // of the whole input
};

class OggFileReader {
 public:
  // Reads the first bytes, to tell a RIFF WAVE file from the rest.
  explicit OggFileReader(ByteInput& input);

  bool IsRiffWave() const { return riff_; }

  // Hands `sink` the Ogg stream in pieces: the input from its start, or the body of a RIFF WAVE
  // file's data chunk. When the sink wants no more, the rest of that stream is passed over (a
  // plain input is then read no further and its size is what was read). Throws InputError as
  // ReadRiffOggFile does, before the data chunk's body when the format chunk comes first.
  WalkedFile Walk(const OggPieceSink& sink);

 private:
  void StreamBody(std::uint64_t length, const OggPieceSink& sink, std::uint64_t& passed);
  std::uint64_t Pass(std::uint64_t length);
  WalkedFile WalkPlain(const OggPieceSink& sink);
  WalkedFile WalkRiff(const OggPieceSink& sink);
  void Drain();

  ByteInput& input_;
  // Every read goes through it, the plain stream's included: it counts what a pipe cannot tell.
  RiffWalker walker_;
  std::uint8_t head_[12] = {};
  std::size_t headLength_ = 0;
  bool riff_ = false;
};

}  // namespace player
