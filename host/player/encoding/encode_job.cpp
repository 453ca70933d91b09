#include "encoding/encode_job.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "commands/commands.h"
#include "encoding/status_text.h"
#include "inputs/audio_source.h"
#include "inputs/input_error.h"
#include "inputs/pcm_input.h"
#include "inputs/test_signal_input.h"
#include "inspection/content_kind.h"
#include "outputs/file_stream.h"
#include "outputs/output_target.h"
#include "system/files.h"
#include "system/interrupt.h"
#include "tags/comment_header_rewrite.h"
#include "tags/file_tags.h"
#include "tags/text_charset.h"
#include "tags/track_info_block.h"
#include "tags/wrapped_ogg_tags.h"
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

JobOutcome Failed(std::string message) {
  return {JobState::Failed, std::move(message)};
}

std::optional<CommentFields> FileFields(const EncodeJob& job) {
  if (job.input == "-" || job.testSignalSeconds)
    return std::nullopt;
  if (ContentKindOfFile(job.input) == ContentKind::RiffOggVorbis)
    return ReadWrappedOggFields(job.input);
  return ReadFileTags(job.input, job.inputCharset);
}

CommentFields InputFields(const PcmInput& input, const EncodeJob& job) {
  if (!job.inputTags)
    return {};
  CommentFields fields = FileFields(job).value_or(FieldsOf(input.tags()));
  // The stamp of the encoding that made an Ogg Vorbis input; the encoder sets its own.
  std::erase_if(fields, [](const CommentField& field) {
    return SameFieldName(field.name, kEncoderStampName);
  });
  return fields;
}

RecordSplit TagsFor(const PcmInput& input, const EncodeJob& job) {
  CommentFields fields = MergeGivenFields(InputFields(input, job), job.given);
  fields.insert(fields.end(), job.pictures.begin(), job.pictures.end());
  // The record reaches the encoder in the ANSI code page; a text that set cannot hold is added
  // to the comment header as it is instead of arriving with question marks.
  return SplitForRecord(
      fields, [](const std::string& text) { return AnsiToUtf8(Utf8ToAnsi(text)) == text; });
}

std::optional<TrackInfoBlock> TrackInfoFor(TrackTags tags) {
  if (tags.empty())
    return std::nullopt;
  for (std::string& text : tags.texts)
    text = Utf8ToAnsi(text);
  return TrackInfoBlock(tags);
}

std::vector<std::uint8_t> ReadBack(File& file) {
  std::vector<std::uint8_t> bytes(file.Size().value_or(0));
  file.Seek(0, SeekOrigin::Begin);
  if (file.Read(bytes.data(), bytes.size()) != bytes.size())
    throw FileError("cannot read back " + file.name(), 0);
  return bytes;
}

// Only the fields the track record has no room for; the encoder wrote the rest itself.
void AddFields(File& encoded, File& output, const CommentFields& fields, bool riff) {
  const std::vector<std::uint8_t> bytes = ReadBack(encoded);
  const std::vector<std::uint8_t> rewritten =
      riff ? AddRiffStreamComments(bytes, fields) : AddStreamComments(bytes, fields);
  if (&encoded == &output)
    output.Seek(0, SeekOrigin::Begin);
  output.WriteAll(rewritten.data(), rewritten.size());
}

// An output that is written in place (standard output, a pipe) cannot be changed once written,
// so the stream goes through a scratch file first when fields have to be added.
std::string ScratchPath() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  // Paths travel in UTF-8 through the program, on every system.
  const std::u8string path =
      ((error ? std::filesystem::path(".") : folder) / "rorovidu-output.ogg").u8string();
  return std::string(path.begin(), path.end());
}

JobOutcome Encode(const PluginModule& module, const EncodeJob& job, ProgressBoard& board) {
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<PcmInput> input = ConvertInput(
      job.testSignalSeconds ? MakeTestSignalInput(*job.testSignalSeconds) : OpenPcmInput(job.input),
      job.conversion);
  const VSSWaveFormat format = input->format();
  if (std::optional<std::string> notice = input->notice())
    board.Message(FileMessage(job.input, *notice));
  RecordSplit tags = TagsFor(*input, job);
  std::optional<TrackInfoBlock> trackInfo = TrackInfoFor(tags.record);
  ParamRecord settings = module.CopyParam(job.classFourCC, *job.settings);

  OutputTarget output(job.output);
  if (output.IsTerminal()) {
    return Failed(output.name() + " is a terminal; Ogg Vorbis data belongs in a file or a pipe");
  }
  if (job.classFourCC == kFourCC_AOBF && !output.CanSeek()) {
    return Failed("RIFF output needs a file it can seek in, and " + output.name() + " is none");
  }

  std::optional<PendingOutput> scratch;
  if (!tags.extra.empty() && !output.IsNewFile())
    scratch.emplace(ScratchPath());
  File& encoded = scratch ? scratch->file() : output.file();

  HostAudioSource source(*input);
  FileStream stream(encoded);
  const double bytesPerSecond = static_cast<double>(format.blockAlign) * format.samplesPerSec;
  PassProgress progress{&board,
                        board.StartJob(job.input == "-" ? "standard input" : job.input,
                                       input->totalBytes(), bytesPerSecond),
                        &source};
  FinishOnExit finish(board, progress.job);

  EncoderObject encoder = module.CreateEncoder(job.classFourCC);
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
  if (InterruptRequested())
    return {JobState::Cancelled, {}};
  if (source.failed())
    return Failed(source.failure());
  const bool written = stream.Finish();
  pass.streamError = stream.error();
  if (status != 0)
    return Failed(DescribeStatus(status, pass));
  if (!written)
    return Failed(DescribeStatus(kStatusStreamFailed, pass));
  if (!tags.extra.empty())
    AddFields(encoded, output.file(), tags.extra, job.classFourCC == kFourCC_AOBF);
  JobFigures figures;
  figures.output = output.name();
  figures.outputBytes = output.file().Size().value_or(stream.extent());
  if (format.blockAlign != 0 && format.samplesPerSec != 0)
    figures.audioSeconds = static_cast<double>(source.delivered()) / bytesPerSecond;
  output.Commit();
  figures.elapsedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return {JobState::Encoded, {}, figures};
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
