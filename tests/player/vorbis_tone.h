// Ogg Vorbis streams made with libvorbisenc, independent of the module.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/vorbis_stream.h"
#include "wav_bytes.h"

namespace playertest {

inline constexpr long kToneRate = 44100;
inline constexpr int kToneFrames = 4 * 44100;

// A four-second stereo tone. Encoders flush the header pages so audio starts on a page of its
// own; `flushHeaders` false lets the first audio packets share the last header page.
// A non-empty `commentPacket` is the comment header itself, taken as it is.
inline Bytes EncodeTone(const std::vector<std::string>& comments, bool flushHeaders = true,
                        const Bytes& commentPacket = {}) {
  support::VorbisStreamSpec spec;
  spec.channels = 2;
  spec.rate = kToneRate;
  spec.quality = 0.3f;
  spec.frames = kToneFrames;
  spec.serial = 4242;
  spec.sample = [](int, int frame) {
    return static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * frame / kToneRate));
  };
  spec.comments = comments;
  spec.flushHeaders = flushHeaders;
  spec.commentPacket = commentPacket;
  Bytes out = support::EncodeVorbisStream(spec);
  EXPECT_FALSE(out.empty()) << "libvorbisenc refused the tone's set-up";
  return out;
}

}  // namespace playertest
