#include "encoding/encode_job.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "encoding/file_message.h"
#include "formats/input_error.h"
#include "inputs/audio_source.h"
#include "inputs/pcm_input.h"
#include "inputs/test_signal_input.h"
#include "outputs/file_stream.h"
#include "outputs/output_target.h"
#include "outputs/stream_serial.h"
#include "quality_fallback.h"
#include "settings_facts/format_quality.h"
#include "status_text.h"
#include "system/files.h"
#include "system/interrupt.h"
#include "system/text_charset.h"
#include "tags/input_fields.h"
#include "tags/stream_fields.h"
#include "tags/track_info_block.h"
#include "vss/create_info.h"
#include "vss/fourcc.h"

namespace player {
namespace {

struct PassProgress {
  ProgressBoard* board;
  ProgressBoard::Job* job;
  const HostAudioSource* source;
};

VssULong OnProgress(std::uintptr_t data, std::int64_t bytesDone) {
  auto* progress = reinterpret_cast<PassProgress*>(data);
  progress->board->Report(progress->job, bytesDone);
  // A damaged input has nothing more to give; stopping now saves encoding the rest as silence.
  return InterruptRequested() || progress->source->failed() ? 1 : 0;
}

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

// Settings that came from the settings file alone are a wish for a size, not a demand for
// managed bitrate: where it has no tuning for the input, the quality nearest that size encodes.
std::optional<std::string> FallBackToQuality(VorbisEncParam& settings,
                                             const VSSWaveFormat& format) {
  const int channels = format.channels;
  const long rate = static_cast<long>(format.samplesPerSec);
  if (settings.Bitrate < 0 || channels == 0 || rate == 0 ||
      ManagedBitrateFits(settings, channels, rate)) {
    return std::nullopt;
  }
  const std::optional<QualityChoice> choice = NearestQuality(settings, channels, rate);
  if (!choice)
    return std::nullopt;
  char note[200];
  char quality[rorovidu::kReadoutSize];
  rorovidu::FormatQuality(quality, choice->quality);
  std::snprintf(note, sizeof note,
                "managed bitrate has no tuning for %d kbps at %ld Hz with %d %s; encoding at "
                "quality %s (about %ld kbps) instead",
                static_cast<int>(settings.Bitrate), rate, channels,
                channels == 1 ? "channel" : "channels", quality,
                (choice->nominalBitrate + 500) / 1000);
  settings.Bitrate = -1;
  settings.Quality = choice->quality;
  settings.Flags &= ~(FlagBitrateLimit | FlagHardLimit);
  return note;
}

JobOutcome Failed(std::string message) {
  return {JobState::Failed, std::move(message)};
}

TrackFieldPlan TagsFor(const PcmInput& input, const EncodeJob& job, ProgressBoard& board) {
  const bool fromFile = job.input != "-" && !job.testSignalSeconds;
  InputTags tags;
  if (job.inputTags)
    tags = InputFields(fromFile ? job.input : "", input.tags(), job.inputCharset);
  if (!tags.undecoded.empty()) {
    std::string names;
    for (const std::string& name : tags.undecoded)
      names += (names.empty() ? "" : ", ") + name;
    board.Message(FileMessage(
        job.input,
        "warning: the text of " + names + " is neither UTF-8 nor in " +
            (job.inputCharset.empty() ? "the locale's character set" : job.inputCharset) +
            "; its bytes are kept as they are (name their set with --input-charset)"));
  }
  static const CommentFields kNoPictures;
  return TrackFields(std::move(tags.fields), job.given, job.pictures ? *job.pictures : kNoPictures);
}

std::optional<TrackInfoBlock> TrackInfoFor(TrackTags tags) {
  if (tags.empty())
    return std::nullopt;
  for (std::string& text : tags.texts)
    text = Utf8ToAnsi(text);
  return TrackInfoBlock(tags);
}

// What the encoder is given for one file: the samples, the texts and the settings.
struct OpenedJob {
  std::unique_ptr<PcmInput> input;
  VSSWaveFormat format{};
  TrackFieldPlan tags;
  std::optional<TrackInfoBlock> trackInfo;
  ParamRecord settings;
};

OpenedJob OpenJob(const PluginModule& module, const EncodeJob& job, ProgressBoard& board) {
  std::unique_ptr<PcmInput> input =
      ConvertInput(job.testSignalSeconds ? MakeTestSignalInput(*job.testSignalSeconds)
                   : job.raw             ? OpenRawInput(job.input, *job.raw)
                                         : OpenPcmInput(job.input, job.ignoreLength),
                   job.conversion);
  const VSSWaveFormat format = input->format();
  if (std::optional<std::string> notice = input->notice(); notice && !job.quiet)
    board.Message(FileMessage(job.input, *notice));
  TrackFieldPlan tags = TagsFor(*input, job, board);
  std::optional<TrackInfoBlock> trackInfo = TrackInfoFor(tags.record);
  ParamRecord settings = module.CopyParam(job.classFourCC, *job.settings);
  if (!job.modeGiven) {
    if (std::optional<std::string> note = FallBackToQuality(*settings.get(), format); note) {
      if (!job.quiet)
        board.Message(FileMessage(job.input, *note));
    }
  }
  return {std::move(input), format, std::move(tags), std::move(trackInfo), std::move(settings)};
}

// Outputs the encoder cannot write into; nothing for the rest.
std::optional<std::string> RefusalOf(OutputTarget& output, const EncodeJob& job) {
  if (output.IsTerminal())
    return output.name() + " is a terminal; Ogg Vorbis data belongs in a file or a pipe";
  if (job.classFourCC == kFourCC_AOBF && !output.CanSeek())
    return "RIFF output needs a file it can seek in, and " + output.name() + " is none";
  return std::nullopt;
}

// The encoder's pass from `source` into `stream`; nothing when it went through, else how the job
// ended.
std::optional<JobOutcome> RunPass(EncoderObject& encoder, OpenedJob& opened,
                                  HostAudioSource& source, FileStream& stream,
                                  PassProgress& progress, PassContext& pass) {
  VSSEncoderCreateInfo create{};
  create.tag = kFourCC_VSSE;
  create.size = sizeof create;
  create.source = &source;
  create.stream = &stream;
  create.param = opened.settings.get();
  create.trackInfo = opened.trackInfo ? opened.trackInfo->get() : nullptr;
  create.progressProc = &OnProgress;
  create.progressData = reinterpret_cast<std::uintptr_t>(&progress);

  if (VssULong status = encoder.Create(create); status != 0)
    return Failed(DescribeStatus(status, pass));
  const VssULong status = encoder.ProcessData();
  if (InterruptRequested())
    return JobOutcome{JobState::Cancelled, {}};
  if (source.failed())
    return Failed(source.failure());
  const bool written = stream.Finish();
  pass.streamError = stream.error();
  if (status != 0)
    return Failed(DescribeStatus(status, pass));
  if (!written)
    return Failed(DescribeStatus(kStatusStreamFailed, pass));
  return std::nullopt;
}

// What is changed after the encoder is done (the serial number, the added fields), then the
// output into place.
JobOutcome FinishJob(const EncodeJob& job, OpenedJob& opened, OutputTarget& output, bool scratched,
                     File& encoded, const FileStream& stream, const HostAudioSource& source,
                     double bytesPerSecond, std::chrono::steady_clock::time_point started) {
  const bool riff = job.classFourCC == kFourCC_AOBF;
  if (job.serial)
    SetStreamSerial(encoded, riff, *job.serial);
  if (opened.tags.rewrite)
    WriteWithAddedFields(encoded, output.file(), opened.tags.fields, *opened.tags.pictures, riff);
  else if (scratched)
    CopyWholeFile(encoded, output.file());
  // Until the output is in place a request to stop still leaves every existing file as it was.
  if (InterruptRequested())
    return {JobState::Cancelled, {}};
  JobFigures figures;
  figures.output = output.name();
  figures.outputBytes = output.file().Size().value_or(stream.extent());
  if (opened.format.blockAlign != 0 && opened.format.samplesPerSec != 0)
    figures.audioSeconds = static_cast<double>(source.delivered()) / bytesPerSecond;
  output.Commit();
  figures.elapsedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return {JobState::Encoded, opened.input->warning().value_or(""), figures};
}

JobOutcome Encode(const PluginModule& module, const EncodeJob& job, ProgressBoard& board) {
  const auto started = std::chrono::steady_clock::now();
  OpenedJob opened = OpenJob(module, job, board);

  OutputTarget output(job.output);
  if (std::optional<std::string> refusal = RefusalOf(output, job))
    return Failed(*refusal);
  // A stream written in place cannot be changed once written: what is changed after the
  // encoder is done is encoded into a scratch file first. That file has no name, so no other
  // run, and no link planted in the temporary folder, can meet it, and no way of ending the
  // program leaves it behind.
  std::optional<File> scratch;
  if ((opened.tags.rewrite || job.serial) && !output.IsNewFile())
    scratch.emplace(File::Scratch());
  File& encoded = scratch ? *scratch : output.file();

  HostAudioSource source(*opened.input);
  FileStream stream(encoded);
  const VSSWaveFormat& format = opened.format;
  const double bytesPerSecond = static_cast<double>(format.blockAlign) * format.samplesPerSec;
  PassProgress progress{&board,
                        board.StartJob(job.input == "-" ? "standard input" : job.input,
                                       opened.input->totalBytes(), bytesPerSecond),
                        &source};
  FinishOnExit finish(board, progress.job);

  EncoderObject encoder = module.CreateEncoder(job.classFourCC);
  PassContext pass{format, *opened.settings.get(), output.name(), 0,
                   job.conversion.rate.has_value()};
  if (std::optional<JobOutcome> ended = RunPass(encoder, opened, source, stream, progress, pass))
    return *ended;
  return FinishJob(job, opened, output, scratch.has_value(), encoded, stream, source,
                   bytesPerSecond, started);
}

}  // namespace

JobOutcome RunEncodeJob(const PluginModule& module, const EncodeJob& job, ProgressBoard& board) {
  try {
    return Encode(module, job, board);
  } catch (const std::exception& error) {
    if (InterruptRequested())
      return {JobState::Cancelled, {}};
    return Failed(error.what());
  }
}

}  // namespace player
