#include <string>
#include <vector>

#include "formats/content_kind.h"
#include "formats/input_error.h"
#include "formats/riff_chunks.h"
#include "inputs/pcm_input.h"
#include "random_access_input.h"

namespace player {
namespace {

class WavInput : public PcmInput {
 public:
  WavInput(std::unique_ptr<ByteInput> input, WavLayout layout)
      : input_(std::move(input)),
        layout_(std::move(layout)),
        remaining_(layout_.dataBytes),
        declared_(layout_.declaredDataBytes) {}

  const VSSWaveFormat& format() const override { return layout_.format; }
  std::optional<std::uint64_t> totalBytes() const override { return layout_.dataBytes; }
  const TrackTags& tags() const override { return layout_.tags; }

  std::optional<std::string> warning() const override {
    const std::size_t frameBytes = layout_.format.blockAlign;
    if (!declared_ || frameBytes == 0)
      return std::nullopt;
    const std::uint64_t found =
        layout_.declaredDataBytes ? *layout_.dataBytes / frameBytes : delivered_ / frameBytes;
    return "the input is cut short: its WAV header declares " +
           std::to_string(*declared_ / frameBytes) + " sample frames, it holds " +
           std::to_string(found) + "; the output holds those";
  }

  std::size_t Read(void* buffer, std::size_t length) override {
    const std::size_t frameBytes = layout_.format.blockAlign;
    if (frameBytes == 0)
      return 0;
    std::uint64_t wanted = length - length % frameBytes;
    if (remaining_)
      wanted = std::min(wanted, *remaining_);
    std::size_t got = input_->Read(buffer, static_cast<std::size_t>(wanted));
    delivered_ += got;
    if (remaining_) {
      *remaining_ -= got;
      if (got < wanted) {
        // A stream cut short, as `head -c` leaves one: what arrived is encoded, and the warning
        // says how much was missing. Nothing more is read, so the end is where the input ended.
        declared_ = layout_.dataBytes;
        remaining_ = 0;
      }
    }
    // A stream of open length may stop inside a frame; that part of a frame is no sample.
    return got - got % frameBytes;
  }

  bool Rewind() override {
    if (!input_->CanSeek())
      return false;
    input_->SeekTo(layout_.dataOffset);
    remaining_ = layout_.dataBytes;
    delivered_ = 0;
    declared_ = layout_.declaredDataBytes;
    return true;
  }

 private:
  std::unique_ptr<ByteInput> input_;
  WavLayout layout_;
  std::optional<std::uint64_t> remaining_;
  std::uint64_t delivered_ = 0;
  std::optional<std::uint64_t> declared_;  // the data chunk's size, once the input proved shorter
};

}  // namespace

std::unique_ptr<PcmInput> MakeWavInput(std::unique_ptr<ByteInput> input, WavLayout layout) {
  return std::make_unique<WavInput>(std::move(input), std::move(layout));
}

namespace {

// Messages about an input already name it; the system's reason is all that is left to say.
File OpenInputFile(const std::string& path) {
  if (path == "-")
    return File::StandardInput();
  try {
    return File::OpenForReading(path);
  } catch (const FileError& error) {
    throw InputError(ErrorText(error.error()));
  }
}

// Our own RIFF-wrapped output: the Ogg Vorbis stream of its data chunk, decoded like a plain one.
std::unique_ptr<PcmInput> OpenWrappedOgg(std::unique_ptr<RandomAccessInput> input) {
  const std::optional<DataChunk> data = FindDataChunk(*input);
  if (!data)
    throw InputError("damaged RIFF file: no data chunk");
  // A wrapper still being written, or one whose sizes were never finished, declares no size.
  std::optional<std::uint64_t> length;
  if (data->declaredSize != 0 && data->declaredSize != 0xFFFFFFFF)
    length = data->declaredSize;
  return OpenDecodedStream(std::make_unique<InputRegion>(std::move(input), data->offset, length));
}

std::vector<std::uint8_t> HeadOf(RandomAccessInput& input) {
  std::vector<std::uint8_t> head(kContentHeadBytes);
  head.resize(input.ReadAt(0, head.data(), head.size()));
  return head;
}

// A pipe, or a device: kept on disk as it is read, so that a decoder may go back in it; a WAV
// stream the program reads itself is kept only until its header has been read.
// A data chunk of open length is read to the end of the input.
void IgnoreDeclaredLength(WavLayout& layout, bool ignore) {
  if (!ignore)
    return;
  layout.dataBytes.reset();
  layout.declaredDataBytes.reset();
}

std::unique_ptr<PcmInput> OpenStreamInput(File file, bool ignoreLength) {
  auto owned = std::make_unique<SpooledPipe>(std::move(file));
  SpooledPipe& pipe = *owned;
  std::uint8_t riff[12] = {};
  if (!IsRiffWaveHead(riff, pipe.ReadAt(0, riff, sizeof riff)))
    return OpenDecodedStream(std::move(owned));
  if (ContentKindOf(HeadOf(pipe)) == ContentKind::RiffOggVorbis)
    return OpenWrappedOgg(std::move(owned));
  auto input = std::make_unique<SequentialInput>(std::move(owned));
  WavLayout layout = ParseWavHeader(*input);
  if (layout.needsDecoding)
    return OpenDecodedStream(input->Release());
  pipe.StopSpooling();
  IgnoreDeclaredLength(layout, ignoreLength);
  return MakeWavInput(std::move(input), std::move(layout));
}

}  // namespace

std::unique_ptr<PcmInput> OpenPcmInput(const std::string& path, bool ignoreLength) {
  File file = OpenInputFile(path);
  if (!file.IsRegular())
    return OpenStreamInput(std::move(file), ignoreLength);
  std::vector<std::uint8_t> head(kContentHeadBytes);
  head.resize(file.Read(head.data(), head.size()));
  file.Seek(0, SeekOrigin::Begin);
  // Standard input redirected from a file has no path to hand the decoder.
  auto decodeWhole = [&path] {
    return path == "-" ? OpenDecodedStream(std::make_unique<FileBytes>(File::StandardInput()))
                       : OpenDecodedInput(path);
  };
  if (ContentKindOf(head) == ContentKind::RiffOggVorbis)
    return OpenWrappedOgg(std::make_unique<FileBytes>(std::move(file)));
  if (!IsRiffWaveHead(head.data(), head.size()))
    return decodeWhole();
  auto input = std::make_unique<FileByteInput>(std::move(file));
  WavLayout layout = ParseWavHeader(*input);
  if (layout.needsDecoding)
    return decodeWhole();
  IgnoreDeclaredLength(layout, ignoreLength);
  return MakeWavInput(std::move(input), std::move(layout));
}

}  // namespace player
