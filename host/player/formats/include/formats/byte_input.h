// A stream of bytes to parse a container from: a file, a pipe, or memory in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/files.h"

namespace player {

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Fills the buffer unless the input ends first; answers the bytes read.
  virtual std::size_t Read(void* buffer, std::size_t length) = 0;
  // Answers the bytes passed over, fewer only at the end.
  virtual std::uint64_t Skip(std::uint64_t length) = 0;
  virtual bool CanSeek() const = 0;
  virtual void SeekTo(std::uint64_t position) = 0;
  // The whole length, known for regular files only.
  virtual std::optional<std::uint64_t> Size() const = 0;
  virtual const std::string& name() const = 0;
};

class FileByteInput : public ByteInput {
 public:
  explicit FileByteInput(File file) : file_(std::move(file)) {}
  std::size_t Read(void* buffer, std::size_t length) override { return file_.Read(buffer, length); }
  std::uint64_t Skip(std::uint64_t length) override { return file_.Skip(length); }
  bool CanSeek() const override { return file_.IsRegular(); }
  void SeekTo(std::uint64_t position) override {
    file_.Seek(static_cast<std::int64_t>(position), SeekOrigin::Begin);
  }
  std::optional<std::uint64_t> Size() const override { return file_.Size(); }
  const std::string& name() const override { return file_.name(); }
  const File& file() const { return file_; }

 private:
  File file_;
};

// Bytes in memory; `seekable` false makes it behave as a pipe, with no size and no seeking.
class MemoryByteInput : public ByteInput {
 public:
  MemoryByteInput(std::vector<std::uint8_t> bytes, bool seekable, std::string name = "memory")
      : bytes_(std::move(bytes)), seekable_(seekable), name_(std::move(name)) {}
  std::size_t Read(void* buffer, std::size_t length) override;
  std::uint64_t Skip(std::uint64_t length) override;
  bool CanSeek() const override { return seekable_; }
  void SeekTo(std::uint64_t position) override;
  std::optional<std::uint64_t> Size() const override;
  const std::string& name() const override { return name_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool seekable_;
  std::string name_;
};

}  // namespace player
