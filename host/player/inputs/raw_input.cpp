/*
 * Serves a file or standard input as PCM frames, in a format built wholly from the given layout.
 * The constructor fixes that format and, where the size is known, the total. Read then delivers
 * whole frames, turned to little-endian in the caller's buffer, and the tags stay empty.
 */
#include "inputs/raw_input.h"

#include <algorithm>
#include <utility>

#include "formats/input_error.h"
#include "system/files.h"

namespace player {
namespace {

class RawInput final : public PcmInput {
 public:
  RawInput(File file, const RawLayout& layout) : file_(std::move(file)), layout_(layout) {
    format_.formatTag = kWaveFormatPcm;
    format_.channels = static_cast<std::uint16_t>(layout.channels);
    format_.samplesPerSec = layout.rate;
    format_.bitsPerSample = static_cast<std::uint16_t>(layout.bits);
    format_.blockAlign = static_cast<std::uint16_t>(layout.channels * layout.bits / 8);
    format_.avgBytesPerSec = format_.blockAlign * layout.rate;
    // Rounded down to whole frames, as Read delivers them: 1003 bytes in 4-byte frames count as
    // 1000. Without a size the total stays empty.
    if (std::optional<std::uint64_t> size = file_.Size())
      total_ = *size - *size % format_.blockAlign;
  }

  const VSSWaveFormat& format() const override { return format_; }
  std::optional<std::uint64_t> totalBytes() const override { return total_; }
  const TrackTags& tags() const override { return tags_; }

  // `length` has to cover at least one frame: a shorter one is cut to 0 bytes, and the 0 returned
  // reads as the end.
  std::size_t Read(void* buffer, std::size_t length) override {
    const std::size_t frameBytes = format_.blockAlign;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    // The file fills the buffer unless the input ends, so a part of a frame is the input's end,
    // and no sample.
    const std::size_t got = file_.Read(bytes, length - length % frameBytes);
    const std::size_t whole = got - got % frameBytes;
    // A single byte has no order to swap; a 24-bit sample 12 34 56 becomes 56 34 12.
    if (layout_.bigEndian && layout_.bits > 8) {
      const std::size_t width = layout_.bits / 8;
      for (std::size_t at = 0; at < whole; at += width)
        std::reverse(bytes + at, bytes + at + width);
    }
    return whole;
  }

  bool Rewind() override {
    if (!file_.CanSeek())
      return false;
    file_.Seek(0, SeekOrigin::Begin);
    return true;
  }

 private:
  File file_;
  RawLayout layout_;
  VSSWaveFormat format_{};
  std::optional<std::uint64_t> total_;
  TrackTags tags_;
};

}  // namespace

std::unique_ptr<PcmInput> OpenRawInput(const std::string& path, const RawLayout& layout) {
  if (path == "-")
    return std::make_unique<RawInput>(File::StandardInput(), layout);
  // A FileError from opening leaves as InputError, the type the header promises, with its text
  // kept.
  try {
    return std::make_unique<RawInput>(File::OpenForReading(path), layout);
  } catch (const FileError& error) {
    throw InputError(ErrorText(error.error()));
  }
}

}  // namespace player
