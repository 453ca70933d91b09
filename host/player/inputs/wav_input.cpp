#include <string>

#include "inputs/input_error.h"
#include "inputs/pcm_input.h"

namespace player {
namespace {

class WavInput : public PcmInput {
 public:
  WavInput(std::unique_ptr<ByteInput> input, WavLayout layout)
      : input_(std::move(input)), layout_(std::move(layout)), remaining_(layout_.dataBytes) {}

  const VSSWaveFormat& format() const override { return layout_.format; }
  std::optional<std::uint64_t> totalBytes() const override { return layout_.dataBytes; }
  const TrackTags& tags() const override { return layout_.tags; }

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
        throw InputError("truncated WAV file: the data chunk declares " +
                         std::to_string(*layout_.dataBytes) +
                         " bytes of samples, the input ended after " + std::to_string(delivered_));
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
    return true;
  }

 private:
  std::unique_ptr<ByteInput> input_;
  WavLayout layout_;
  std::optional<std::uint64_t> remaining_;
  std::uint64_t delivered_ = 0;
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

}  // namespace

std::unique_ptr<PcmInput> OpenPcmInput(const std::string& path) {
  File file = OpenInputFile(path);
  if (file.IsRegular()) {
    std::uint8_t head[12] = {};
    std::size_t got = file.Read(head, sizeof head);
    file.Seek(0, SeekOrigin::Begin);
    if (!IsRiffWaveHead(head, got))
      return OpenDecodedInput(path);
  }
  auto input = std::make_unique<FileByteInput>(std::move(file));
  WavLayout layout = ParseWavHeader(*input);
  if (layout.needsDecoding) {
    if (!input->CanSeek()) {
      throw InputError("this WAV format (tag " + std::to_string(layout.format.formatTag) + ", " +
                       std::to_string(layout.format.bitsPerSample) +
                       " bits) can only be read from a file, not from a pipe");
    }
    return OpenDecodedInput(path);
  }
  return MakeWavInput(std::move(input), std::move(layout));
}

}  // namespace player
