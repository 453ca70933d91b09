#include <soxr.h>

#include <string>

#include "formats/input_error.h"
#include "resampler.h"
#include "system_library.h"

namespace player {
namespace {

// libsoxr brings OpenMP's run-time library with it, which sets itself up when loaded; most inputs
// need no resampling, so the library is opened by the first input that does, and stays open.
constexpr char kSoxrLibrary[] = "libsoxr.so.0";

struct SoxrCalls {
  decltype(&soxr_io_spec) ioSpec = nullptr;
  decltype(&soxr_quality_spec) qualitySpec = nullptr;
  decltype(&soxr_create) create = nullptr;
  decltype(&soxr_process) process = nullptr;
  decltype(&soxr_clear) clear = nullptr;
  decltype(&soxr_delete) destroy = nullptr;
};

SoxrCalls OpenSoxr() {
  const SystemLibrary library(kSoxrLibrary, "resample");
  SoxrCalls calls;
  library.Find("soxr_io_spec", calls.ioSpec);
  library.Find("soxr_quality_spec", calls.qualitySpec);
  library.Find("soxr_create", calls.create);
  library.Find("soxr_process", calls.process);
  library.Find("soxr_clear", calls.clear);
  library.Find("soxr_delete", calls.destroy);
  return calls;
}

// Set once, by whichever job first resamples; a failed opening is tried again by the next.
const SoxrCalls& Soxr() {
  static const SoxrCalls calls = OpenSoxr();
  return calls;
}

class SoxrResampler final : public Resampler {
 public:
  SoxrResampler(std::uint32_t fromRate, std::uint32_t toRate, unsigned channels)
      : calls_(Soxr()), channels_(channels), ratio_(double(toRate) / fromRate) {
    const soxr_io_spec_t io = calls_.ioSpec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = calls_.qualitySpec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_ = calls_.create(fromRate, toRate, channels, &error, &io, &quality, nullptr);
    if (error != nullptr) {
      calls_.destroy(soxr_);
      throw InputError(std::string("cannot resample: ") + error);
    }
  }
  ~SoxrResampler() override { calls_.destroy(soxr_); }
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
      soxr_error_t error = calls_.process(soxr_, end ? nullptr : in + taken * channels_,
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

  void Reset() override { calls_.clear(soxr_); }

 private:
  const SoxrCalls& calls_;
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
