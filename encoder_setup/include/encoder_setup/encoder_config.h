// Turns a settings record into a configured libvorbisenc set-up, and answers the two questions
// the settings dialog asks while the user edits.
#pragma once

#include <vorbis/codec.h>

#include "vss/vorbis_enc_param.h"

namespace rorovidu {

// Initialises info and completes its set-up for an input of this channel count and rate, ready for
// vorbis_analysis_init. Throws EncodingFailure(VSS_ERR_ENCODER_SETUP) when the library refuses the
// set-up; info has been initialised by then either way, and the caller clears it.
void ConfigureEncoder(vorbis_info* info, const VorbisEncParam& param, int channels, long rate);

// Bits per second the library expects for a quality (hundredths) on stereo 44.1 kHz, with the
// dialog's coupling box as it stands; 128000 when the library refuses the quality.
int EstimateNominalBitrate(int quality, bool coupling);

// The library's own low-pass cut-off in Hz on stereo 44.1 kHz, for a bitrate in kbps or, when the
// bitrate is negative, for a quality in hundredths; at most 48000, and 0 when the library refuses.
int EstimateDefaultLowpass(int quality, int bitrate);

}  // namespace rorovidu
