// The PCM source component handed to an encoder.
#pragma once

#include <cstdint>
#include <string>

#include "framework/host_control.h"
#include "inputs/pcm_input.h"
#include "vss/fourcc.h"
#include "vss/host_interfaces.h"

namespace player {

class HostAudioSource final : public VSSAudioSource {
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
  // The encoder accepts the component only when the framework knows it as one. A member, not
  // a Class_VCOM base, so the host need not share the framework's C++ ABI.
  CoreComponentIdentity identity_{this, sizeof(HostAudioSource), kFourCC_VAFC};
};

}  // namespace player
