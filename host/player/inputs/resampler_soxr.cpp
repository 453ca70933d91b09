#include <soxr.h>

#include <string>

#include "inputs/input_error.h"
#include "inputs/resampler.h"

namespace player {
namespace {

class SoxrResampler final : public Resampler {
 public:
  SoxrResampler(std::uint32_t fromRate, std::uint32_t toRate, unsigned channels)
      : channels_(channels), ratio_(double(toRate) / fromRate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(fromRate, toRate, channels, &error, &io, &quality, nullptr);
    if (error != nullptr) {
      soxr_delete(soxr_);
      throw InputError(std::string("cannot resample: ") + error);
    }
  }
  ~SoxrResampler() override { soxr_delete(soxr_); }
  SoxrResampler(const SoxrResampler&) = delete;
  SoxrResampler& operator=(const SoxrResampler&) = delete;

  void Process(const float* in, std::size_t frames, std::vector<float>& out) override {
    const bool end = frames == 0;
    std::size_t taken = 0;
    do {
      const std::size_t room = static_cast<std::size_t>(double(frames - taken) * ratio_) + 1024;
      const std::size_t at = out.size();
      out.resize(at + room * channels_);
      std::size_t used = 0, made = 0;
      soxr_error_t error = soxr_process(soxr_, end ? nullptr : in + taken * channels_,
                                        frames - taken, &used, out.data() + at, room, &made);
      out.resize(at + made * channels_);
      if (error != nullptr)
        throw InputError(std::string("cannot resample: ") + error);
      taken += used;
      // Draining ends once the converter has nothing more to give.
      if (end && made == 0)
        break;
    } while (end || taken < frames);
  }

  void Reset() override { soxr_clear(soxr_); }

 private:
  soxr_t soxr_ = nullptr;
  unsigned channels_;
  double ratio_;
};

}  // namespace

std::unique_ptr<Resampler> MakeResampler(std::uint32_t fromRate, std::uint32_t toRate,
                                         unsigned channels) {
  return std::make_unique<SoxrResampler>(fromRate, toRate, channels);
}

}  // namespace player
