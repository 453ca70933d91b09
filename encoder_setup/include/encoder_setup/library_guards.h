// Owners for libvorbis and libogg objects. Each knows whether the library has initialised its
// object, so a set-up or pass that fails half-way clears exactly what exists.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace rorovidu {

template <typename T, auto Clear>
class LibraryGuard {
 public:
  LibraryGuard() = default;
  ~LibraryGuard() {
    if (initialised_)
      Clear(&object_);
  }
  LibraryGuard(const LibraryGuard&) = delete;
  LibraryGuard& operator=(const LibraryGuard&) = delete;

  // For the library's init call. The object counts as initialised from here on, so an init that
  // throws after it started (the encoder set-up does) still gets its clear; every clear used here
  // accepts an object that its init left half-done.
  T* ForInit() noexcept {
    initialised_ = true;
    return &object_;
  }
  T* get() noexcept { return &object_; }

 private:
  T object_{};
  bool initialised_ = false;
};

using VorbisInfoGuard = LibraryGuard<vorbis_info, vorbis_info_clear>;
using VorbisCommentGuard = LibraryGuard<vorbis_comment, vorbis_comment_clear>;
using VorbisDspGuard = LibraryGuard<vorbis_dsp_state, vorbis_dsp_clear>;
using VorbisBlockGuard = LibraryGuard<vorbis_block, vorbis_block_clear>;
using OggStreamGuard = LibraryGuard<ogg_stream_state, ogg_stream_clear>;

// The whole library state of a pass. Members die in reverse order, which is the order the
// library wants them cleared: the Ogg stream first, then the block, the analysis state, the
// info it was made from, and the comment last.
struct LibraryState {
  VorbisCommentGuard comment;
  VorbisInfoGuard info;
  VorbisDspGuard dsp;
  VorbisBlockGuard block;
  OggStreamGuard ogg;
};

}  // namespace rorovidu
