/*
 * Wraps a PcmInput so that its samples come out as 32-bit float, mixed down, at another rate, or
 * both; an input that needs neither is handed back as it is. Read draws on a buffer of finished
 * samples, and Refill tops it up one chunk at a time: raw bytes to float, then the mix, then the
 * resampler. Mixing comes first, so the resampler is made for the output channels only. Rewind
 * must empty that buffer along with the stages before it.
 */
#include "inputs/converted_input.h"

#include <cstring>
#include <string>
#include <vector>

#include "downmix.h"
#include "formats/input_error.h"
#include "resampler.h"

namespace player {
namespace {

constexpr std::size_t kChunkFrames = 4096;

// Little-endian samples of any whole-byte integer width (8-bit ones unsigned) or 32-bit float,
// to float in [-1, 1).
class SampleReader {
 public:
  explicit SampleReader(const VSSWaveFormat& format)
      : bytes_(format.channels == 0 ? 0 : format.blockAlign / format.channels),
        float_(format.formatTag == kWaveFormatIeeeFloat) {
    // With zero channels `bytes_` is 0, which fails both tests, so such a format is refused here
    // before the wrapper divides by its block size.
    const bool integer = format.formatTag == kWaveFormatPcm && bytes_ >= 1 && bytes_ <= 4;
    if (!(integer || (float_ && bytes_ == 4)))
      throw InputError("cannot convert samples of this format");
  }

  void Read(const std::uint8_t* in, std::size_t samples, float* out) const {
    if (float_) {
      // Float samples pass as they are, neither scaled nor clamped to the range.
      std::memcpy(out, in, samples * sizeof(float));
      return;
    }
    // One over half the integer range: 1/32768 for 16 bits, so -32768 becomes -1 and 16384 becomes
    // 0.5.
    const double scale = 1.0 / double(1u << (8 * bytes_ - 1));
    for (std::size_t i = 0; i < samples; ++i, in += bytes_) {
      std::uint32_t raw = 0;
      for (unsigned b = 0; b < bytes_; ++b)
        raw |= std::uint32_t{in[b]} << (8 * b);
      std::int64_t value;
      if (bytes_ == 1) {
        value = std::int64_t(raw) - 128;
      } else {
        // Flipping the sign bit and then subtracting its weight extends the sign for any width: in
        // 16 bits 0xFFFF becomes 0x7FFF, and 32767 - 32768 is -1.
        const std::uint32_t sign = 1u << (8 * bytes_ - 1);
        value = std::int64_t(raw ^ sign) - std::int64_t(sign);
      }
      out[i] = static_cast<float>(double(value) * scale);
    }
  }

 private:
  unsigned bytes_;
  bool float_;
};

class ConvertedInput final : public PcmInput {
 public:
  ConvertedInput(std::unique_ptr<PcmInput> input, std::optional<DownmixMatrix> downmix,
                 std::uint32_t rate)
      : input_(std::move(input)), reader_(input_->format()), downmix_(std::move(downmix)) {
    const VSSWaveFormat& from = input_->format();
    const unsigned channels = downmix_ ? downmix_->outputs : from.channels;
    format_.formatTag = kWaveFormatIeeeFloat;
    format_.channels = static_cast<std::uint16_t>(channels);
    format_.samplesPerSec = rate;
    format_.bitsPerSample = 32;
    format_.blockAlign = static_cast<std::uint16_t>(4 * channels);
    format_.avgBytesPerSec = format_.blockAlign * rate;
    // Stays null when the rate is unchanged, and Refill then appends the samples directly.
    if (rate != from.samplesPerSec)
      resampler_ = MakeResampler(from.samplesPerSec, rate, channels);
  }

  const VSSWaveFormat& format() const override { return format_; }
  const TrackTags& tags() const override { return input_->tags(); }
  std::optional<std::string> notice() const override { return input_->notice(); }
  std::optional<std::string> warning() const override { return input_->warning(); }

  // An estimate once resampled: the converter's delay makes the count differ by a few frames.
  std::optional<std::uint64_t> totalBytes() const override {
    const auto bytes = input_->totalBytes();
    const VSSWaveFormat& from = input_->format();
    if (!bytes || from.blockAlign == 0 || from.samplesPerSec == 0)
      return std::nullopt;
    // One second of 16-bit stereo at 44100 Hz is 176400 bytes, or 44100 frames; at 48000 Hz that
    // makes 48000 frames of 8 bytes, so 384000.
    const double frames =
        double(*bytes / from.blockAlign) * format_.samplesPerSec / from.samplesPerSec;
    return static_cast<std::uint64_t>(frames + 0.5) * format_.blockAlign;
  }

  std::size_t Read(void* buffer, std::size_t length) override {
    // Rounded down to whole frames: 100 bytes of float stereo give 12 frames, 24 samples, 96
    // bytes. A length below one frame answers 0.
    const std::size_t wanted = length / format_.blockAlign * format_.channels;
    // One refill may yield too little, so this goes on until the request is covered or the input
    // has ended; only then is the answer short.
    while (ready_.size() - used_ < wanted && !drained_)
      Refill();
    const std::size_t samples = std::min(wanted, ready_.size() - used_);
    std::memcpy(buffer, ready_.data() + used_, samples * sizeof(float));
    used_ += samples;
    return samples * sizeof(float);
  }

  bool Rewind() override {
    if (!input_->Rewind())
      return false;
    if (resampler_)
      resampler_->Reset();
    // Samples converted before the rewind would otherwise be handed out ahead of the restarted
    // ones.
    ready_.clear();
    used_ = 0;
    drained_ = false;
    return true;
  }

 private:
  void Refill() {
    // Drops what was handed out but keeps the unread rest, so the buffer does not grow with the
    // length of the stream.
    ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ = 0;
    const VSSWaveFormat& from = input_->format();
    raw_.resize(kChunkFrames * from.blockAlign);
    // Bytes of an incomplete last frame are left out by the division.
    const std::size_t frames = input_->Read(raw_.data(), raw_.size()) / from.blockAlign;
    samples_.resize(frames * from.channels);
    reader_.Read(raw_.data(), samples_.size(), samples_.data());
    if (downmix_) {
      mixed_.resize(frames * downmix_->outputs);
      for (std::size_t i = 0; i < frames; ++i)
        downmix_->Apply(&samples_[i * from.channels], &mixed_[i * downmix_->outputs]);
    }
    const std::vector<float>& frameSamples = downmix_ ? mixed_ : samples_;
    // Also called with 0 frames once the input has ended, so whatever the resampler appends then
    // still reaches `ready_` and is handed out.
    if (resampler_)
      resampler_->Process(frameSamples.data(), frames, ready_);
    else
      ready_.insert(ready_.end(), frameSamples.begin(), frameSamples.end());
    // Only an empty read marks the end; a short one does not.
    drained_ = frames == 0;
  }

  // Must stay declared before `reader_`: members are initialized in this order, and `reader_`
  // takes its format from `input_`.
  std::unique_ptr<PcmInput> input_;
  SampleReader reader_;
  std::optional<DownmixMatrix> downmix_;
  std::unique_ptr<Resampler> resampler_;
  VSSWaveFormat format_{};
  std::vector<std::uint8_t> raw_;
  std::vector<float> samples_, mixed_;
  std::vector<float> ready_;  // converted samples, from used_ on not yet handed out
  std::size_t used_ = 0;
  bool drained_ = false;
};

}  // namespace

std::unique_ptr<PcmInput> ConvertInput(std::unique_ptr<PcmInput> input,
                                       const Conversion& conversion) {
  const VSSWaveFormat& format = input->format();
  std::optional<DownmixMatrix> downmix;
  // Mono is left alone even when a downmix is asked for.
  if (conversion.downmix && format.channels > 1) {
    downmix = DownmixFor(format.channels);
    if (!downmix) {
      throw InputError("--downmix knows layouts of up to 8 channels, not " +
                       std::to_string(format.channels));
    }
  }
  const std::uint32_t rate = conversion.rate.value_or(format.samplesPerSec);
  // The input then keeps its own sample format; the change to float comes only with the wrapper.
  if (!downmix && rate == format.samplesPerSec)
    return input;
  return std::make_unique<ConvertedInput>(std::move(input), std::move(downmix), rate);
}

}  // namespace player
