// What the host asks libvorbisenc itself before handing an input to the encoder: whether managed
// bitrate has tuning for the input, and which quality comes nearest a bitrate when it has none.
#pragma once

#include <optional>

#include "vss/vorbis_enc_param.h"

namespace player {

// Whether libvorbisenc sets up managed bitrate for this input at the record's bitrate, taken as
// the encoder takes it (kbps for two channels, kept within the bitrate table's range).
bool ManagedBitrateFits(const VorbisEncParam& settings, int channels, long rate);

struct QualityChoice {
  int quality = 0;          // hundredths
  long nominalBitrate = 0;  // bits per second libvorbisenc expects for it on this input
};

// The quality mode setting whose nominal bitrate for this input is nearest to what the record's
// managed bitrate asks for it; nothing when quality mode takes no setting for the input either.
std::optional<QualityChoice> NearestQuality(const VorbisEncParam& settings, int channels,
                                            long rate);

// The bitrates (kbps for two channels, as a record holds them) that managed bitrate has tuning
// for with this input, as a closed range; nothing when it has none.
struct BitrateRange {
  int lowest = 0;
  int highest = 0;
};
std::optional<BitrateRange> ManagedBitrateRange(int channels, long rate);

}  // namespace player
