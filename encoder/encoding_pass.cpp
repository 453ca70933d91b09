// The pass behind ProcessData: the whole input of one encoder object into one Ogg Vorbis stream,
// in one call.

#include <cstdint>
#include <new>
#include <optional>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include "encoder/rorovidu_enc.h"
#include "encoder_setup/encoder_config.h"
#include "encoder_setup/encoding_failure.h"
#include "encoder_setup/library_guards.h"
#include "pass_entry.h"
#include "pcm_readers.h"
#include "pcm_work_area.h"
#include "platform/win_time.h"
#include "riff_container.h"
#include "settings/encoder_cfg.h"
#include "settings/param_ranges.h"
#include "vorbis_comment.h"
#include "vss/core.h"
#include "vss/result_codes.h"

namespace rorovidu {
namespace {

constexpr int kFramesPerCycle = 1024;
constexpr std::int64_t kCyclesPerReport = 16;

// What Create handed the object, taken out of it once.
struct PassInputs {
  VSSAudioSource* source;
  VSSStream* stream;
  const VorbisEncParam* settings;
  const VSSTrackInfo* trackInfo;
  VSSProgressProc progressProc;
  std::uintptr_t progressData;
  bool riff;
};

// What the end of the pass needs to know of how far it got, however it ended.
struct PassOutcome {
  int channels = 0;
  std::uint32_t rate = 0;
  std::int64_t frames = 0;
  // The RIFF header's bytes are reserved in the stream, so the container can be finished.
  bool riffReserved = false;
};

// A record the pass had to load itself goes back to the host heap however the pass ends; one the
// host gave stays the host's.
class PassSettings {
 public:
  explicit PassSettings(VorbisEncParam* given)
      : settings_(given != nullptr ? given : ReadEncoderCfg()), loaded_(given == nullptr) {}
  ~PassSettings() {
    if (loaded_ && settings_ != nullptr)
      CoreFree(settings_);
  }
  PassSettings(const PassSettings&) = delete;
  PassSettings& operator=(const PassSettings&) = delete;

  const VorbisEncParam* get() const { return settings_; }

 private:
  VorbisEncParam* settings_;
  bool loaded_;
};

struct InputFormat {
  int channels;
  std::uint32_t rate;
  int bytesPerSample;
  std::uint16_t tag;
  std::uint16_t bits;
};

bool IsSupportedSampleFormat(std::uint16_t bits, std::uint16_t tag) {
  switch (bits) {
    case 8:
    case 16:
    case 24:
      return tag == kWaveFormatPcm;
    case 32:
      return tag == kWaveFormatPcm || tag == kWaveFormatIeeeFloat;
    default:
      return false;
  }
}

class EncodingPass {
 public:
  EncodingPass(const PassInputs& inputs, PassOutcome& outcome) : in_(inputs), out_(outcome) {}

  // Steps through to the end-of-stream page, or to a cancellation. Returning or throwing, the
  // library state is cleared when the pass object goes.
  void Run() {
    CheckInputFormat();
    Prepare();
    StartLibrary();
    WriteHeaderPages();
    EncodeAudio();
  }

 private:
  void CheckInputFormat() {
    VSSWaveFormat wave{};
    const VssULong status = in_.source->GetFormat(&wave);
    if (status != VSS_OK)
      throw EncodingFailure(status);
    if (!IsSupportedSampleFormat(wave.bitsPerSample, wave.formatTag))
      throw EncodingFailure(VSS_ERR_BAD_FORMAT);
    format_ = InputFormat{wave.channels, wave.samplesPerSec, wave.bitsPerSample / 8, wave.formatTag,
                          wave.bitsPerSample};
    if (format_.channels == 0)
      throw EncodingFailure(VSS_ERR_BAD_FORMAT);
    out_.channels = format_.channels;
    out_.rate = format_.rate;
  }

  void Prepare() {
    platform::srand(timeGetTime());
    serial_ = platform::rand();
    reader_ = PcmReaderTable[PcmReaderIndex(format_.tag, format_.bits,
                                            static_cast<unsigned>(format_.channels))];
    // Once per pass: the multi-channel readers' request can be far too big for a stack.
    work_.emplace(format_.channels);
    if (in_.riff) {
      WriteRiffPlaceholder(in_.stream);
      out_.riffReserved = true;
    }
    BuildVorbisComment(library_.comment.ForInit(), in_.trackInfo);
  }

  void StartLibrary() {
    // The host's record may hold anything; only values the reader could have produced go on.
    ConfigureEncoder(library_.info.ForInit(), ClampToReaderRanges(*in_.settings), format_.channels,
                     static_cast<long>(format_.rate));
    vorbis_analysis_init(library_.dsp.ForInit(), library_.info.get());
    vorbis_block_init(library_.dsp.get(), library_.block.ForInit());
    ogg_stream_init(library_.ogg.ForInit(), serial_);
  }

  // The header packets end their pages before any audio, as players expect.
  void WriteHeaderPages() {
    ogg_packet identification;
    ogg_packet comment;
    ogg_packet codebooks;
    vorbis_analysis_headerout(library_.dsp.get(), library_.comment.get(), &identification, &comment,
                              &codebooks);
    ogg_stream_packetin(library_.ogg.get(), &identification);
    ogg_stream_packetin(library_.ogg.get(), &comment);
    ogg_stream_packetin(library_.ogg.get(), &codebooks);
    ogg_page page;
    while (ogg_stream_flush(library_.ogg.get(), &page) != 0)
      WritePage(page);
  }

  // One read cycle after the other until the end-of-stream page is out. After the end of the
  // input the cycles go on reading, each read signalling the end again, while the library still
  // holds blocks.
  void EncodeAudio() {
    while (!endOfStream_) {
      if (ProgressAsksToStop())
        return;
      ReadCycle();
      while (vorbis_analysis_blockout(library_.dsp.get(), library_.block.get()) == 1) {
        EncodeBlock();
        Sleep(0);
      }
    }
  }

  // Reports come before cycles 1, 17, 33 ... and count the input bytes consumed so far.
  bool ProgressAsksToStop() {
    if (in_.progressProc == nullptr)
      return false;
    const bool due = cycles_ % kCyclesPerReport == 0;
    ++cycles_;
    if (!due)
      return false;
    const std::int64_t bytesDone = out_.frames * format_.channels * format_.bytesPerSample;
    return in_.progressProc(in_.progressData, bytesDone) != 0;
  }

  void ReadCycle() {
    float** buffers = vorbis_analysis_buffer(library_.dsp.get(), kFramesPerCycle);
    const int frames = reader_(in_.source, buffers, format_.channels, *work_);
    out_.frames += frames;
    // 0 tells the library the input has ended.
    vorbis_analysis_wrote(library_.dsp.get(), frames);
  }

  void EncodeBlock() {
    vorbis_analysis(library_.block.get(), nullptr);
    vorbis_bitrate_addblock(library_.block.get());
    ogg_packet packet;
    while (vorbis_bitrate_flushpacket(library_.dsp.get(), &packet) == 1)
      ogg_stream_packetin(library_.ogg.get(), &packet);
    ogg_page page;
    while (!endOfStream_ && ogg_stream_pageout(library_.ogg.get(), &page) != 0) {
      WritePage(page);
      endOfStream_ = ogg_page_eos(&page) != 0;
    }
  }

  // A stream that refuses part of a page leaves a file no player can follow past that point, so
  // the stream's own status ends the pass.
  void WritePage(const ogg_page& page) {
    WriteOrFail(page.header, page.header_len);
    WriteOrFail(page.body, page.body_len);
  }

  void WriteOrFail(const unsigned char* data, long length) {
    VssULong written = 0;
    const VssULong status = in_.stream->Write(data, static_cast<VssULong>(length), &written);
    if (status != VSS_OK)
      throw EncodingFailure(status);
  }

  const PassInputs& in_;
  PassOutcome& out_;
  InputFormat format_{};
  int serial_ = 0;
  PcmReader reader_ = nullptr;
  std::optional<PcmWorkArea> work_;
  LibraryState library_;
  std::int64_t cycles_ = 0;
  bool endOfStream_ = false;
};

}  // namespace
}  // namespace rorovidu

extern "C" VssULong RoroviduRunEncodingPass(const RoroviduPassRequest* request) {
  using namespace rorovidu;
  const PassSettings settings(request->param);
  const PassInputs inputs{request->source,
                          request->stream,
                          settings.get(),
                          request->trackInfo,
                          request->progressProc,
                          request->progressData,
                          (request->mode & kRoroviduModeRiff) != 0};
  // The heap could not hold a settings record: nothing to encode with.
  if (inputs.settings == nullptr)
    return VSS_ERR_BAD_PARAM;

  PassOutcome outcome;
  VssULong status = VSS_OK;
  try {
    EncodingPass(inputs, outcome).Run();
  } catch (const EncodingFailure& failure) {
    status = failure.status();
  } catch (const std::exception&) {
    // Nothing may cross the host boundary as an exception; running out of memory for the work
    // area or the comment is a set-up the pass could not complete.
    status = VSS_ERR_ENCODER_SETUP;
  }
  // Only a stream that holds the reserved header gets a container: a pass refused on its input
  // format leaves the stream as empty as the plain encoder does.
  if (outcome.riffReserved)
    FinishRiffContainer(inputs.stream, inputs.trackInfo, outcome.channels, outcome.rate,
                        outcome.frames);
  return status;
}
