/*
 * Encodes one input into one output through the encoder module and reports the result as encoded,
 * failed or cancelled. Encode opens the input, prepares texts and settings, then hands the encoder
 * a source to read, a stream to write and a progress callback that can stop it. The output is
 * committed only after every check has passed, and RunEncodeJob turns exceptions into outcomes.
 */
#include "encode_job.h"

#include <optional>

#include "audio_source.h"
#include "file_stream.h"
#include "files.h"
#include "input_error.h"
#include "interrupt.h"
#include "output_target.h"
#include "pcm_input.h"
#include "status_text.h"
#include "text_charset.h"
#include "track_info_block.h"
#include "vss/create_info.h"
#include "vss/fourcc.h"

namespace player {
namespace {

struct PassProgress {
  ProgressBoard* board;
  ProgressBoard::Job* job;
  const HostAudioSource* source;
};

// Called by the encoder during the pass with the PassProgress address given in progressData.
// Returning 1 asks it to stop, 0 lets it go on.
VssULong OnProgress(std::uintptr_t data, std::int64_t bytesDone) {
  auto* progress = reinterpret_cast<PassProgress*>(data);
  progress->board->Report(progress->job, bytesDone);
  // A damaged input has nothing more to give; stopping now saves encoding the rest as silence.
  return InterruptRequested() || progress->source->failed() ? 1 : 0;
}

// Ends the job on the board on every way out of Encode after StartJob, exceptions included.
class FinishOnExit {
 public:
  FinishOnExit(ProgressBoard& board, ProgressBoard::Job* job) : board_(board), job_(job) {}
  ~FinishOnExit() { board_.FinishJob(job_); }
  FinishOnExit(const FinishOnExit&) = delete;
  FinishOnExit& operator=(const FinishOnExit&) = delete;

 private:
  ProgressBoard& board_;
  ProgressBoard::Job* job_;
};

JobOutcome Failed(std::string message) {
  return {JobState::Failed, std::move(message)};
}

std::optional<FileIdentity> InputIdentity(const std::string& input) {
  if (input == "-")
    return File::StandardInput().Identity();
  return IdentifyPath(input);
}

std::optional<TrackInfoBlock> TrackInfoFor(const PcmInput& input, const JobSpec& spec) {
  // With inputTags off the overrides still apply, to an empty set.
  TrackTags tags = ApplyOverrides(spec.inputTags ? input.tags() : TrackTags{}, spec.overrides);
  if (tags.empty())
    return std::nullopt;
  for (std::string& text : tags.texts)
    text = Utf8ToAnsi(text);
  return TrackInfoBlock(tags);
}

JobOutcome Encode(const PluginModule& module, const JobSpec& spec, ProgressBoard& board) {
  // Checked before OutputTarget is given the path. Identities are compared, not spellings, and if
  // either is unknown the job goes on.
  if (spec.output != "-") {
    auto inputIdentity = InputIdentity(spec.input);
    auto outputIdentity = IdentifyPath(spec.output);
    if (inputIdentity && outputIdentity && *inputIdentity == *outputIdentity) {
      return Failed("the output " + spec.output + " is the input itself; name another with -o");
    }
  }
  std::unique_ptr<PcmInput> input = OpenPcmInput(spec.input);
  const VSSWaveFormat format = input->format();
  std::optional<TrackInfoBlock> trackInfo = TrackInfoFor(*input, spec);
  ParamRecord settings = module.CopyParam(spec.classFourCC, *spec.settings);

  OutputTarget output(spec.output);
  if (output.IsTerminal()) {
    return Failed(output.name() + " is a terminal; Ogg Vorbis data belongs in a file or a pipe");
  }
  if (spec.classFourCC == kFourCC_AOBF && !output.CanSeek()) {
    return Failed("RIFF output needs a file it can seek in, and " + output.name() + " is none");
  }

  HostAudioSource source(*input);
  FileStream stream(output.file());
  // For 16-bit stereo at 44100 Hz this is 4 * 44100 = 176400.
  const double bytesPerSecond = static_cast<double>(format.blockAlign) * format.samplesPerSec;
  PassProgress progress{&board, board.StartJob(spec.input, input->totalBytes(), bytesPerSecond),
                        &source};
  FinishOnExit finish(board, progress.job);

  // Declared after the source, stream, settings and texts it is given pointers to, so it is
  // destroyed before them.
  EncoderObject encoder = module.CreateEncoder(spec.classFourCC);
  VSSEncoderCreateInfo create{};
  create.tag = kFourCC_VSSE;
  create.size = sizeof create;
  create.source = &source;
  create.stream = &stream;
  create.param = settings.get();
  create.trackInfo = trackInfo ? trackInfo->get() : nullptr;
  create.progressProc = &OnProgress;
  create.progressData = reinterpret_cast<std::uintptr_t>(&progress);

  PassContext pass{format, *settings.get(), output.name(), 0};
  if (VssULong status = encoder.Create(create); status != 0)
    return Failed(DescribeStatus(status, pass));
  const VssULong status = encoder.ProcessData();
  // A stop through OnProgress may also show up in status, so its two causes are checked first and
  // the outcome names the real one.
  if (InterruptRequested())
    return {JobState::Cancelled, {}};
  if (source.failed())
    return Failed(source.failure());
  // Finished before status is examined, so that the stream's error is in pass when DescribeStatus
  // words the failure.
  const bool written = stream.Finish();
  pass.streamError = stream.error();
  if (status != 0)
    return Failed(DescribeStatus(status, pass));
  if (!written)
    return Failed(DescribeStatus(kStatusStreamFailed, pass));
  output.Commit();
  return {JobState::Encoded, {}};
}

}  // namespace

JobOutcome RunEncodeJob(const PluginModule& module, const JobSpec& spec, ProgressBoard& board) {
  try {
    return Encode(module, spec, board);
  } catch (const std::exception& error) {
    // An error thrown while stopping counts as the cancellation, not as a failure.
    if (InterruptRequested())
      return {JobState::Cancelled, {}};
    return Failed(error.what());
  }
}

}  // namespace player
