// Bytes that a decoding library may read in any order: a region of a file, or a pipe whose bytes
// are kept on disk as they arrive so the library can go back to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "formats/byte_input.h"
#include "system/files.h"

namespace player {

class RandomAccessInput {
 public:
  virtual ~RandomAccessInput() = default;
  // Up to `length` bytes from `position`; fewer only at the end.
  virtual std::size_t ReadAt(std::uint64_t position, void* buffer, std::size_t length) = 0;
  // The whole length; nothing for a pipe, whose end is known only once reached.
  virtual std::optional<std::uint64_t> Length() const = 0;
  // Reads to the end if it has to, and answers the whole length.
  virtual std::uint64_t LengthToEnd() = 0;
  virtual const std::string& name() const = 0;
  // From now on positions more than `bytes` behind the one last read need not be kept; a read
  // there fails. For a decoder that, once open, reads in order.
  virtual void KeepOnlyRecent(std::uint64_t /*bytes*/) {}
};

// A regular file.
class FileBytes final : public RandomAccessInput {
 public:
  explicit FileBytes(File file) : file_(std::move(file)) {}
  std::size_t ReadAt(std::uint64_t position, void* buffer, std::size_t length) override;
  std::optional<std::uint64_t> Length() const override { return file_.Size(); }
  std::uint64_t LengthToEnd() override { return file_.Size().value_or(0); }
  const std::string& name() const override { return file_.name(); }

 private:
  File file_;
};

// The bytes of another input from `offset` on, `length` of them when given (the data chunk of a
// RIFF file).
class InputRegion final : public RandomAccessInput {
 public:
  InputRegion(std::unique_ptr<RandomAccessInput> input, std::uint64_t offset,
              std::optional<std::uint64_t> length);
  std::size_t ReadAt(std::uint64_t position, void* buffer, std::size_t length) override;
  std::optional<std::uint64_t> Length() const override;
  std::uint64_t LengthToEnd() override;
  const std::string& name() const override { return input_->name(); }
  void KeepOnlyRecent(std::uint64_t bytes) override { input_->KeepOnlyRecent(bytes); }

 private:
  std::uint64_t Clamp(std::uint64_t whole) const;

  std::unique_ptr<RandomAccessInput> input_;
  std::uint64_t offset_;
  std::optional<std::uint64_t> length_;
};

// A pipe read once, with every byte taken from it copied to an unnamed scratch file, so reads at
// any position already taken are served from there; a read further on takes the pipe up to it.
// Memory stays bounded whatever the length; the disk holds what has been taken.
class SpooledPipe final : public RandomAccessInput {
 public:
  explicit SpooledPipe(File pipe);
  std::size_t ReadAt(std::uint64_t position, void* buffer, std::size_t length) override;
  std::optional<std::uint64_t> Length() const override;
  std::uint64_t LengthToEnd() override;
  const std::string& name() const override { return pipe_.name(); }

  // From now on bytes taken from the pipe are no longer kept: reads must go on in order from
  // the furthest position taken so far. For an input read straight through once its header is
  // known, so a long stream never fills the disk.
  void StopSpooling() { spooling_ = false; }
  // Frees the disk of what lies further behind the position last read; a read there throws
  // InputError.
  void KeepOnlyRecent(std::uint64_t bytes) override { window_ = bytes; }

 private:
  // Takes the pipe up to `position` (or its end) into the scratch file.
  void SpoolTo(std::uint64_t position);
  std::size_t ReadKept(std::uint64_t position, void* buffer, std::size_t length);
  void DiscardBehind(std::uint64_t position);

  File pipe_;
  std::optional<File> scratch_;  // made on first use
  std::uint64_t taken_ = 0;      // bytes taken from the pipe
  std::uint64_t spooled_ = 0;    // of those, the ones in the scratch file
  bool ended_ = false;
  bool spooling_ = true;
  std::optional<std::uint64_t> window_;  // how much is kept behind the position last read
  std::uint64_t discarded_ = 0;          // positions below this are gone from the scratch file
};

// A RandomAccessInput read in order, as a container parser reads a pipe: no seeking, no size.
class SequentialInput final : public ByteInput {
 public:
  explicit SequentialInput(std::unique_ptr<RandomAccessInput> input) : input_(std::move(input)) {}
  std::size_t Read(void* buffer, std::size_t length) override;
  std::uint64_t Skip(std::uint64_t length) override;
  bool CanSeek() const override { return false; }
  void SeekTo(std::uint64_t position) override { position_ = position; }
  std::optional<std::uint64_t> Size() const override { return std::nullopt; }
  const std::string& name() const override { return input_->name(); }
  // Hands the input on, to be read from its start by someone else.
  std::unique_ptr<RandomAccessInput> Release() { return std::move(input_); }

 private:
  std::unique_ptr<RandomAccessInput> input_;
  std::uint64_t position_ = 0;
};

// Where the data chunk of a RIFF file starts and what it declares, walking the chunks before it;
// nothing when there is none.
struct DataChunk {
  std::uint64_t offset = 0;
  std::uint32_t declaredSize = 0;
};
std::optional<DataChunk> FindDataChunk(RandomAccessInput& input);

}  // namespace player
