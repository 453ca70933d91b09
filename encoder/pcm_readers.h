// The PCM readers: each pulls the next 1024 frames of interleaved PCM from the host's source,
// turns every sample into a float of full scale about ±1.0 and de-interleaves the frames into
// libvorbis' channel buffers. The pass picks one reader per input from PcmReaderTable and calls
// it once per block; a reader returns the whole frames it delivered, 0 at the end of the input.
#pragma once

#include <array>

#include "pcm_work_area.h"
#include "vss/host_interfaces.h"

namespace rorovidu {

// Mono and stereo readers ignore `channels` and `work`: their request fits a fixed area on the
// stack. Multi-channel readers read into `work`, which must have been sized for `channels`.
using PcmReader = int (*)(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);

int ReadU8Mono(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadU8Stereo(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadU8Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadS16Mono(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadS16Stereo(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadS16Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadS24Mono(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadS24Stereo(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadS24Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
// Reads straight into channel 0's buffer and converts there.
int ReadS32Mono(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadS32Stereo(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadS32Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
// Reads straight into channel 0's buffer; nothing to convert.
int ReadF32Mono(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadF32Stereo(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);
int ReadF32Multi(VSSAudioSource* source, float** buffers, int channels, PcmWorkArea& work);

// Rows by sample format (empty, 8, 16, 24, 32-bit integer, 32-bit float), columns by layout
// (three or more channels, mono, stereo).
extern const std::array<PcmReader, 18> PcmReaderTable;

// Where PcmReaderTable keeps the reader for an accepted format; the pass checks the format first.
int PcmReaderIndex(unsigned formatTag, unsigned bitsPerSample, unsigned channels);

}  // namespace rorovidu
