/*
 * Describes a quiet sine tone and has the support encoder turn it into a stream. Channel 1 runs at
 * twice the pitch of channel 0. An empty result aborts, so callers never get an empty seed.
 */
#include "ogg_seed.h"

#include <cmath>
#include <cstdlib>

#include "support/vorbis_stream.h"

namespace fuzz {

std::vector<std::uint8_t> EncodeOggVorbis(int channels, long rate, int frames,
                                          const std::vector<std::string>& comments) {
  support::VorbisStreamSpec spec;
  spec.channels = channels;
  spec.rate = rate;
  spec.quality = 0.1f;
  spec.frames = frames;
  spec.serial = 0x5EED;
  spec.sample = [](int channel, int frame) {
    return 0.3f * std::sin(static_cast<float>(frame) * 0.05f * (channel + 1));
  };
  spec.comments = comments;
  std::vector<std::uint8_t> out = support::EncodeVorbisStream(spec);
  if (out.empty())
    std::abort();
  return out;
}

}  // namespace fuzz
