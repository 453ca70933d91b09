#include <algorithm>
#include <cmath>

#include <vorbis/vorbisenc.h>

#include "encoder_setup/encoder_config.h"
#include "vorbis_setup.h"

namespace rorovidu {

int EstimateNominalBitrate(int quality, bool coupling) {
  // The readout must always show a number; this is the bitrate the dialog offers by default.
  constexpr int kFallbackBitrate = 128000;
  VorbisInfoGuard info;
  vorbis_info_init(info.ForInit());
  if (vorbis_encode_setup_vbr(info.get(), kEstimateChannels, kEstimateRate,
                              VorbisQuality(quality)) < 0) {
    return kFallbackBitrate;
  }
  if (!coupling) {
    DecoupleChannels(info.get());
  }
  if (vorbis_encode_setup_init(info.get()) < 0) {
    return kFallbackBitrate;
  }
  return static_cast<int>(info.get()->bitrate_nominal);
}

int EstimateDefaultLowpass(int quality, int bitrate) {
  // The library answers 999 kHz for "no low-pass"; the dialog's range ends at 48 kHz.
  constexpr double kHighestCutoffHz = 48000.0;
  double cutoffKHz = 0.0;
  {
    VorbisInfoGuard info;
    vorbis_info_init(info.ForInit());
    const int result = bitrate >= 0
                           ? vorbis_encode_init(info.get(), kEstimateChannels, kEstimateRate, -1,
                                                BitsPerSecond(bitrate), -1)
                           : vorbis_encode_init_vbr(info.get(), kEstimateChannels, kEstimateRate,
                                                    VorbisQuality(quality));
    if (result >= 0) {
      vorbis_encode_ctl(info.get(), OV_ECTL_LOWPASS_GET, &cutoffKHz);
    }
  }
  return static_cast<int>(std::min(std::trunc(cutoffKHz * 1000.0), kHighestCutoffHz));
}

}  // namespace rorovidu
