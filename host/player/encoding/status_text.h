// The one place where a status from the encoder module becomes words for the user.
#pragma once

#include <string>

#include "vss/types.h"
#include "vss/vorbis_enc_param.h"
#include "vss/wave_format.h"

namespace player {

// What the program knows about a pass, to make its status specific.
struct PassContext {
  VSSWaveFormat format{};     // as the source reported it
  VorbisEncParam settings{};  // as handed to the encoder
  std::string outputName;     // for messages
  int streamError = 0;        // the output stream's system error, 0 when it had none
  bool resampled = false;     // the rate is one the user asked for with --resample
};

// "16-bit integer PCM", "32-bit float", "no channels (16-bit integer PCM)".
std::string DescribeSampleFormat(const VSSWaveFormat& format);
// "44100 Hz, 2 channels, quality 0.40" and the like.
std::string DescribeEncoding(const VSSWaveFormat& format, const VorbisEncParam& settings);
// Words for a nonzero status of Create or ProcessData.
std::string DescribeStatus(VssULong status, const PassContext& context);

}  // namespace player
