// The output stream component handed to an encoder: a file behind a write buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/host_control.h"
#include "system/files.h"
#include "vss/fourcc.h"
#include "vss/host_interfaces.h"

namespace player {

// What Write answers once the file has refused data; the encoder stops and returns it.
inline constexpr VssULong kStatusStreamFailed = 0x7001;

class FileStream final : public VSSStream {
 public:
  static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

  // `file` stands at the position the stream counts from.
  explicit FileStream(File& file, std::size_t bufferSize = kDefaultBufferSize);

  VssULong Read(void* buffer, VssULong wanted, VssULong* delivered) override;
  VssULong Write(const void* data, VssULong length, VssULong* written) override;
  VssULong Flush() override;
  VssULong Seek(VssLong offset, VssULong origin, VssULong reserved) override;
  VssULong GetPosition(VssULong* position, VssULong reserved) override;

  // Writes out what is buffered; false once any operation has failed.
  bool Finish();
  // The system error of the first failure, 0 while there was none. After a failure every later
  // Write fails too, so the encoder never leaves a gap in the middle of a file.
  int error() const { return error_; }
  // The furthest position written, which is the size of what the stream wrote.
  std::uint64_t extent() const { return std::max(extent_, bufferStart_ + used_); }

 private:
  bool WriteOut();
  void Remember(const FileError& failure);

  File& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  // The file position of buffer_[0]; the file itself stands there while anything is buffered.
  std::uint64_t bufferStart_ = 0;
  int error_ = 0;
  std::uint64_t extent_ = 0;
  // The encoder accepts the component only when the framework knows it as one. A member, not
  // a Class_VCOM base, so the host need not share the framework's C++ ABI.
  CoreComponentIdentity identity_{this, sizeof(FileStream), kFourCC_VSTM};
};

}  // namespace player
