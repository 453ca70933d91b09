// An in-memory PCM source for tests: a format and the bytes it delivers, with knobs for the
// failures a real source shows.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/host_control.h"
#include "vss/fourcc.h"
#include "vss/host_interfaces.h"

namespace support {

class MemorySource : public VSSAudioSource {
 public:
  MemorySource(VSSWaveFormat format, std::vector<std::uint8_t> pcm);
  // A source reporting the given FourCC instead of "VAFC" (to be refused by Create).
  MemorySource(VSSWaveFormat format, std::vector<std::uint8_t> pcm, VssULong fourCC);

  VssULong Rewind() override;
  VssULong GetLength(std::int64_t* bytes) override;
  VssULong GetFormat(VSSWaveFormat* format) override;
  VssULong Read(void* buffer, VssULong wanted, VssULong* delivered) override;

  // GetFormat answers this status (0 = success).
  void SetFormatResult(VssULong status) { formatResult_ = status; }
  // No single Read delivers more than this many bytes (0 = no limit).
  void SetMaxBytesPerRead(VssULong limit) { maxPerRead_ = limit; }

  int getFormatCalls() const { return getFormatCalls_; }
  const std::vector<VssULong>& readRequests() const { return readRequests_; }
  std::size_t position() const { return position_; }

 private:
  VSSWaveFormat format_;
  std::vector<std::uint8_t> pcm_;
  std::size_t position_ = 0;
  VssULong formatResult_ = 0;
  VssULong maxPerRead_ = 0;
  int getFormatCalls_ = 0;
  std::vector<VssULong> readRequests_;
  // Known to the framework as a host component is, whatever C++ ABI the framework speaks.
  CoreComponentIdentity identity_;
};

// A WAVEFORMATEX as a source would report it.
VSSWaveFormat MakeFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                         std::uint16_t bits);

}  // namespace support
