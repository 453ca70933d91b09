// Reading a fuzzer's bytes as a sequence of fields, and writing seeds in the same layout.
// Fields are taken from the front, so a seed reads as the steps it drives; an input that runs
// out answers zeros, which every target treats as "stop" or "the plain choice".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ >= size_; }
  std::size_t remaining() const { return size_ - position_; }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
  bool Bool() { return (U8() & 1) != 0; }

  // A length-prefixed run of bytes (one length byte), cut short at the end of the input.
  std::string ShortText() { return Bytes(U8()); }
  std::string Bytes(std::size_t count) {
    const std::size_t taken = count < remaining() ? count : remaining();
    std::string bytes(reinterpret_cast<const char*>(data_ + position_), taken);
    position_ += taken;
    return bytes;
  }
  std::vector<std::uint8_t> Rest(std::size_t limit) {
    const std::size_t taken = limit < remaining() ? limit : remaining();
    std::vector<std::uint8_t> bytes(data_ + position_, data_ + position_ + taken);
    position_ += taken;
    return bytes;
  }

 private:
  std::uint64_t Little(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes && position_ < size_; ++i)
      value |= std::uint64_t{data_[position_++]} << (8 * i);
    return value;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Builds an input field by field, mirroring FuzzInput.
class SeedWriter {
 public:
  SeedWriter& U8(std::uint8_t value) { return Little(value, 1); }
  SeedWriter& U16(std::uint16_t value) { return Little(value, 2); }
  SeedWriter& U32(std::uint32_t value) { return Little(value, 4); }
  SeedWriter& Bool(bool value) { return U8(value ? 1 : 0); }
  SeedWriter& ShortText(const std::string& text) {
    U8(static_cast<std::uint8_t>(text.size()));
    return Bytes(text.substr(0, 255));
  }
  SeedWriter& Bytes(const std::string& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  SeedWriter& Bytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  SeedWriter& Little(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
      bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }

  std::vector<std::uint8_t> bytes_;
};

// Called from LLVMFuzzerInitialize: with -write_seeds=DIR among the arguments, writes the
// target's seeds into DIR as seed-N files and ends the process.
void WriteSeedsIfAsked(int argc, char** argv, const std::vector<std::vector<std::uint8_t>>& seeds);

// A folder of this process's own under the system's temporary folder, removed at exit.
const std::string& ScratchFolder();

}  // namespace fuzz
