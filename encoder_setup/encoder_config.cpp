#include "encoder_setup/encoder_config.h"

#include <algorithm>
#include <cstdint>

#include <vorbis/vorbisenc.h>

#include "encoder_setup/encoding_failure.h"
#include "vorbis_setup.h"
#include "vss/result_codes.h"

namespace rorovidu {
namespace {

void Require(int libraryResult) {
  if (libraryResult < 0) {
    throw EncodingFailure(VSS_ERR_ENCODER_SETUP);
  }
}

bool HasFlag(const VorbisEncParam& param, std::uint32_t flag) {
  return (param.Flags & flag) != 0;
}

int SetUpMode(vorbis_info* info, const VorbisEncParam& param, int channels, long rate) {
  if (param.Bitrate < 0) {
    return vorbis_encode_setup_vbr(info, channels, rate, VorbisQuality(param.Quality));
  }
  // The record's bitrate is meant for two channels and scales with the channel count.
  const std::int64_t nominal = std::int64_t{param.Bitrate > 0 ? param.Bitrate : 128} * channels / 2;
  long upper = -1;
  long lower = -1;
  if (HasFlag(param, FlagBitrateLimit | FlagHardLimit)) {
    upper = BitsPerSecond(std::max<std::int64_t>(param.MaxBitrate, nominal));
    lower = BitsPerSecond(std::min<std::int64_t>(param.MinBitrate, nominal));
  }
  return vorbis_encode_setup_managed(info, channels, rate, upper, BitsPerSecond(nominal), lower);
}

void RequestHardLimits(vorbis_info* info, const VorbisEncParam& param) {
  // Only the limits change; the windows stay as the library chose them. Neither result is looked
  // at: the set-up is complete without hard limits, so a library that declines them still encodes.
  ovectl_ratemanage_arg management{};
  vorbis_encode_ctl(info, OV_ECTL_RATEMANAGE_GET, &management);
  management.management_active = 1;
  management.bitrate_hard_min = BitsPerSecond(param.MinBitrate);
  management.bitrate_hard_max = BitsPerSecond(param.MaxBitrate);
  vorbis_encode_ctl(info, OV_ECTL_RATEMANAGE_HARD, &management);
}

}  // namespace

void ConfigureEncoder(vorbis_info* info, const VorbisEncParam& param, int channels, long rate) {
  vorbis_info_init(info);
  Require(SetUpMode(info, param, channels, rate));
  // The user's coupling choice is for stereo input; other layouts keep the library's own coupling.
  // Changing it swaps the template, which re-derives everything but an explicit cut-off, so it is
  // asked for right after the mode set-up, before any request that refines the template.
  if (channels == 2 && !HasFlag(param, FlagChannelCoupling)) {
    DecoupleChannels(info);
  }
  if (param.LpfCutoff > 0) {
    double cutoffKHz = param.LpfCutoff / 1000.0;
    Require(vorbis_encode_ctl(info, OV_ECTL_LOWPASS_SET, &cutoffKHz));
  }
  if (HasFlag(param, FlagHardLimit)) {
    RequestHardLimits(info, param);
  }
  Require(vorbis_encode_setup_init(info));
}

}  // namespace rorovidu
