#include "random_access_input.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/input_error.h"
#include "formats/riff_chunks.h"

namespace player {
namespace {

constexpr std::size_t kCopyBytes = 64 * 1024;

}  // namespace

std::size_t FileBytes::ReadAt(std::uint64_t position, void* buffer, std::size_t length) {
  file_.Seek(static_cast<std::int64_t>(position), SeekOrigin::Begin);
  return file_.Read(buffer, length);
}

InputRegion::InputRegion(std::unique_ptr<RandomAccessInput> input, std::uint64_t offset,
                         std::optional<std::uint64_t> length)
    : input_(std::move(input)), offset_(offset), length_(length) {}

std::uint64_t InputRegion::Clamp(std::uint64_t whole) const {
  const std::uint64_t rest = whole > offset_ ? whole - offset_ : 0;
  return length_ ? std::min(*length_, rest) : rest;
}

std::size_t InputRegion::ReadAt(std::uint64_t position, void* buffer, std::size_t length) {
  if (length_) {
    if (position >= *length_)
      return 0;
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, *length_ - position));
  }
  return input_->ReadAt(offset_ + position, buffer, length);
}

std::optional<std::uint64_t> InputRegion::Length() const {
  auto whole = input_->Length();
  if (!whole)
    return std::nullopt;
  return Clamp(*whole);
}

std::uint64_t InputRegion::LengthToEnd() {
  return Clamp(input_->LengthToEnd());
}

SpooledPipe::SpooledPipe(File pipe) : pipe_(std::move(pipe)) {}

std::optional<std::uint64_t> SpooledPipe::Length() const {
  if (ended_)
    return taken_;
  return std::nullopt;
}

std::uint64_t SpooledPipe::LengthToEnd() {
  SpoolTo(UINT64_MAX);
  return taken_;
}

void SpooledPipe::SpoolTo(std::uint64_t position) {
  if (!scratch_)
    scratch_.emplace(File::Scratch());
  std::vector<std::uint8_t> chunk(kCopyBytes);
  while (taken_ < position && !ended_) {
    // Only what is asked for: a live stream may take its time to send more.
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), position - taken_));
    const std::size_t got = pipe_.Read(chunk.data(), want);
    scratch_->Seek(static_cast<std::int64_t>(spooled_), SeekOrigin::Begin);
    scratch_->WriteAll(chunk.data(), got);
    taken_ += got;
    spooled_ += got;
    // The pipe's read stops short only at its end (or when the program is asked to stop).
    if (got < want)
      ended_ = true;
  }
}

void SpooledPipe::DiscardBehind(std::uint64_t position) {
  // Freed a chunk at a time, so the file system is not asked for every read.
  if (!window_ || !scratch_ || position < *window_ + discarded_ + kCopyBytes)
    return;
  const std::uint64_t keepFrom = position - *window_;
  scratch_->Discard(discarded_, keepFrom - discarded_);
  discarded_ = keepFrom;
}

std::size_t SpooledPipe::ReadAt(std::uint64_t position, void* buffer, std::size_t length) {
  if (position < discarded_) {
    throw InputError("the decoder went back to byte " + std::to_string(position) +
                     " of a pipe, of which only the last " + std::to_string(*window_) +
                     " bytes read are kept");
  }
  // Where a decoder that reads in order stands now; the window trails it.
  DiscardBehind(position);
  return ReadKept(position, buffer, length);
}

std::size_t SpooledPipe::ReadKept(std::uint64_t position, void* buffer, std::size_t length) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  if (spooling_ && position + length > spooled_)
    SpoolTo(position + length);
  if (position < spooled_) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, spooled_ - position));
    scratch_->Seek(static_cast<std::int64_t>(position), SeekOrigin::Begin);
    done = scratch_->Read(bytes, count);
    if (done < count)
      return done;
  }
  if (done == length || spooling_ || ended_)
    return done;
  // Past what was kept: straight from the pipe, in order.
  position += done;
  if (position > taken_) {
    taken_ += pipe_.Skip(position - taken_);
    if (taken_ < position) {
      ended_ = true;
      return done;
    }
  }
  if (position < taken_)
    return done;  // taken without being kept; cannot be read again
  const std::size_t got = pipe_.Read(bytes + done, length - done);
  taken_ += got;
  if (got < length - done)
    ended_ = true;
  return done + got;
}

std::size_t SequentialInput::Read(void* buffer, std::size_t length) {
  const std::size_t got = input_->ReadAt(position_, buffer, length);
  position_ += got;
  return got;
}

std::uint64_t SequentialInput::Skip(std::uint64_t length) {
  std::vector<std::uint8_t> scratch(kCopyBytes);
  std::uint64_t done = 0;
  while (done < length) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(scratch.size(), length - done));
    const std::size_t got = Read(scratch.data(), want);
    done += got;
    if (got < want)
      break;
  }
  return done;
}

std::optional<DataChunk> FindDataChunk(RandomAccessInput& input) {
  std::uint64_t position = 12;
  // A RIFF file is at most 4 GiB, so a walk ends long before this many chunks.
  for (int chunks = 0; chunks < 1 << 20; ++chunks) {
    std::uint8_t header[8];
    if (input.ReadAt(position, header, sizeof header) != sizeof header)
      return std::nullopt;
    const std::uint32_t size = LittleEndian32(header + 4);
    if (std::memcmp(header, "data", 4) == 0)
      return DataChunk{position + 8, size};
    position += 8 + std::uint64_t{size} + (size & 1);
  }
  return std::nullopt;
}

}  // namespace player
