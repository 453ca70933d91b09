// An in-memory output stream for tests, able to fail chosen writes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/host_control.h"
#include "vss/fourcc.h"
#include "vss/host_interfaces.h"

namespace support {

class MemoryStream : public VSSStream {
 public:
  MemoryStream();
  explicit MemoryStream(VssULong fourCC);

  VssULong Read(void* buffer, VssULong wanted, VssULong* delivered) override;
  VssULong Write(const void* data, VssULong length, VssULong* written) override;
  VssULong Flush() override { return 0; }
  VssULong Seek(VssLong offset, VssULong origin, VssULong reserved) override;
  VssULong GetPosition(VssULong* position, VssULong reserved) override;

  // The Nth Write (1-based) answers `status` and stores nothing.
  void FailWrite(int number, VssULong status = 5);
  // Every Write from the Nth on fails.
  void FailWritesFrom(int number, VssULong status = 5);
  // Decides per call: given the 1-based call number and the length, answers the status.
  void FailWritesWhen(std::function<VssULong(int number, VssULong length)> rule);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Lengths of every Write call, failed ones included.
  const std::vector<VssULong>& writeLengths() const { return writeLengths_; }
  int writeCalls() const { return static_cast<int>(writeLengths_.size()); }
  int seekCalls() const { return seekCalls_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
  std::vector<VssULong> writeLengths_;
  std::function<VssULong(int, VssULong)> failRule_;
  int seekCalls_ = 0;
  // Known to the framework as a host component is, whatever C++ ABI the framework speaks.
  CoreComponentIdentity identity_;
};

}  // namespace support
