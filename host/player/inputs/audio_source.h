// The PCM source component handed to an encoder.
#pragma once

#include <cstdint>
#include <string>

#include "inputs/pcm_input.h"
#include "vss/host_interfaces.h"
#include "vss/vcom.h"

namespace player {

class HostAudioSource final : public VSSAudioSource, public Class_VCOM {
 public:
  explicit HostAudioSource(PcmInput& input);

  VssULong Rewind() override;
  VssULong GetLength(std::int64_t* bytes) override;
  VssULong GetFormat(VSSWaveFormat* format) override;
  // A damaged input ends the samples early; failure() then tells why.
  VssULong Read(void* buffer, VssULong wanted, VssULong* delivered) override;

  bool failed() const { return !failure_.empty(); }
  // PCM bytes handed to the encoder since the last rewind.
  std::uint64_t delivered() const { return delivered_; }
  const std::string& failure() const { return failure_; }

 private:
  PcmInput& input_;
  std::string failure_;
  std::uint64_t delivered_ = 0;
};

}  // namespace player
