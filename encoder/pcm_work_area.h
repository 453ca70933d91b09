// The scratch memory of the multi-channel readers. Their request grows with the channel count
// (up to 65535 channels of 4 bytes for 1024 frames, a quarter of a gigabyte), far beyond what a
// stack can hold, so the encoding pass allocates it once and lends it to every read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rorovidu {

class PcmWorkArea {
 public:
  // Room for one read of 1024 frames at the widest sample (4 bytes) for `channels` channels.
  explicit PcmWorkArea(int channels);

  PcmWorkArea(const PcmWorkArea&) = delete;
  PcmWorkArea& operator=(const PcmWorkArea&) = delete;

  std::uint8_t* data() noexcept { return bytes_.get(); }
  std::size_t size() const noexcept { return size_; }

 private:
  std::size_t size_;
  std::unique_ptr<std::uint8_t[]> bytes_;
};

}  // namespace rorovidu
