#include "inputs/test_signal_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace player {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kFrameBytes = kChannels * 2;

constexpr double kBeat = 0.5;  // 120 beats a minute
constexpr double kEighth = kBeat / 2;
constexpr double kChordLength = 2 * kBeat;
constexpr int kEighthsPerChord = 4;

struct Chord {
  std::array<int, 4> notes;  // MIDI note numbers
  int bass;
};

// C, A minor, F, G: a progression a listener recognises, so a faulty encoding is heard.
constexpr std::array<Chord, 4> kProgression{{
    {{60, 64, 67, 72}, 36},
    {{57, 60, 64, 69}, 33},
    {{53, 57, 60, 65}, 41},
    {{55, 59, 62, 67}, 43},
}};

constexpr std::array<int, kEighthsPerChord> kArpeggioOrder{0, 2, 1, 3};

// Two oscillators a few cents apart for each note, one leaning left and one right: the beating
// between them and their different places are what a stereo encoder has to keep.
struct Timbre {
  std::array<double, 6> partials;  // weights of harmonics 1, 2, ...; 0 ends the list
  double detuneRatio;              // each oscillator's, up and down: 2^(cents / 2400)
  double spread;
};

constexpr Timbre kPad{{1.0, 0.5, 0.33, 0.25, 0.2, 0.16}, 1.0014451, 0.35};  // 5 cents apart
constexpr Timbre kPluck{{1.0, 0.6, 0.3, 0.15, 0, 0}, 1.0008668, 0.15};      // 3 cents
constexpr Timbre kBass{{1.0, 0.45, 0.15, 0, 0, 0}, 1.0004333, 0.0};         // 1.5 cents

// Every sound is struck at a fixed interval and rings for `length`, falling to exactly zero
// there, so it can be left out from then on without a click.
struct Envelope {
  double attack;  // seconds of linear rise
  double decay;   // time constant of the exponential fall after it
  double length;  // seconds from the strike to silence
};

constexpr Envelope kPadEnvelope{0.04, 0.9, kChordLength};
constexpr Envelope kPluckEnvelope{0.004, 0.12, 3 * kEighth};
constexpr Envelope kBassEnvelope{0.008, 0.25, 2 * kBeat};
constexpr Envelope kKickEnvelope{0.002, 0.09, kBeat};
constexpr Envelope kHatEnvelope{0.001, 0.022, kEighth};

constexpr std::array<double, 4> kPadPans{-0.6, -0.2, 0.2, 0.6};
constexpr double kPluckPan = 0.45;  // alternating sides
constexpr double kHatPan = 0.3;

constexpr double kPadGain = 0.055;
constexpr double kPluckGain = 0.12;
constexpr double kBassGain = 0.15;
constexpr double kKickGain = 0.22;
constexpr double kHatGain = 0.12;
constexpr std::array<double, 2> kHatAccents{0.45, 1.0};  // on the beat, between the beats

// The signal stops wherever its length says, perhaps in the middle of a note.
constexpr double kFadeOut = 0.03;

constexpr std::uint64_t kNoiseSeed = 0x526F526F76696475;  // "RoRovidu"

struct Stereo {
  double left = 0;
  double right = 0;

  // Equal-power placement, from -1 (left) to 1 (right).
  void Add(double value, double pan) {
    left += value * std::sqrt((1 - pan) / 2);
    right += value * std::sqrt((1 + pan) / 2);
  }
};

double Frequency(int note) {
  static const auto table = [] {
    std::array<double, 128> frequencies{};
    for (std::size_t i = 0; i < frequencies.size(); ++i)
      frequencies[i] = 440.0 * std::exp2((static_cast<double>(i) - 69) / 12.0);
    return frequencies;
  }();
  return table[static_cast<std::size_t>(note)];
}

double EnvelopeAt(const Envelope& envelope, double elapsed) {
  if (elapsed < 0 || elapsed >= envelope.length)
    return 0;
  if (elapsed < envelope.attack)
    return elapsed / envelope.attack;
  const double floor = std::exp(-(envelope.length - envelope.attack) / envelope.decay);
  return (std::exp(-(elapsed - envelope.attack) / envelope.decay) - floor) / (1 - floor);
}

// The phase is taken from absolute time, so a sample never depends on the ones read before it.
double Phase(double frequency, double time) {
  return 2 * std::numbers::pi * std::fmod(frequency * time, 1.0);
}

// The harmonics by the Chebyshev recurrence, sin(kx) = 2cos(x)sin((k-1)x) - sin((k-2)x): one sine
// and one cosine for the whole note.
double Harmonics(const Timbre& timbre, double phase) {
  const double twoCos = 2 * std::cos(phase);
  double previous = 0;
  double current = std::sin(phase);
  double sum = 0;
  for (double weight : timbre.partials) {
    if (weight == 0)
      break;
    sum += weight * current;
    const double next = twoCos * current - previous;
    previous = current;
    current = next;
  }
  return sum;
}

void AddNote(Stereo& out, const Timbre& timbre, int note, double time, double amplitude,
             double pan) {
  const double frequency = Frequency(note);
  const double detune = timbre.detuneRatio;
  out.Add(amplitude * Harmonics(timbre, Phase(frequency / detune, time)),
          std::clamp(pan - timbre.spread, -1.0, 1.0));
  out.Add(amplitude * Harmonics(timbre, Phase(frequency * detune, time)),
          std::clamp(pan + timbre.spread, -1.0, 1.0));
}

const Chord& ChordAt(std::int64_t eighth) {
  return kProgression[static_cast<std::size_t>(eighth / kEighthsPerChord) % kProgression.size()];
}

// Calls strike(index, envelope value) for each strike, every `period` seconds, still ringing.
template <typename Strike>
void Rings(double time, double period, const Envelope& envelope, Strike strike) {
  const auto now = static_cast<std::int64_t>(time / period);
  const auto ringing = static_cast<std::int64_t>(std::ceil(envelope.length / period));
  for (std::int64_t index = std::max<std::int64_t>(0, now - ringing + 1); index <= now; ++index) {
    const double value = EnvelopeAt(envelope, time - static_cast<double>(index) * period);
    if (value > 0)
      strike(index, value);
  }
}

void AddPad(Stereo& out, double time) {
  Rings(time, kChordLength, kPadEnvelope, [&](std::int64_t chord, double envelope) {
    const Chord& notes = ChordAt(chord * kEighthsPerChord);
    for (std::size_t i = 0; i < notes.notes.size(); ++i)
      AddNote(out, kPad, notes.notes[i], time, kPadGain * envelope, kPadPans[i]);
  });
}

void AddPluck(Stereo& out, double time) {
  Rings(time, kEighth, kPluckEnvelope, [&](std::int64_t eighth, double envelope) {
    const int note = ChordAt(eighth).notes[kArpeggioOrder[eighth % kEighthsPerChord]] + 12;
    AddNote(out, kPluck, note, time, kPluckGain * envelope,
            eighth % 2 == 0 ? -kPluckPan : kPluckPan);
  });
}

void AddBass(Stereo& out, double time) {
  Rings(time, kBeat, kBassEnvelope, [&](std::int64_t beat, double envelope) {
    AddNote(out, kBass, ChordAt(beat * 2).bass, time, kBassGain * envelope, 0);
  });
}

// A sine whose pitch falls quickly from 110 Hz toward 45 Hz; the phase is the integral of that.
void AddKick(Stereo& out, double time) {
  Rings(time, kBeat, kKickEnvelope, [&](std::int64_t beat, double envelope) {
    constexpr double kLow = 45, kHigh = 110, kFall = 0.03;
    const double elapsed = time - static_cast<double>(beat) * kBeat;
    const double cycles =
        kLow * elapsed + (kHigh - kLow) * kFall * (1 - std::exp(-elapsed / kFall));
    out.Add(kKickGain * envelope * std::sin(2 * std::numbers::pi * cycles), 0);
  });
}

double Noise(std::uint64_t frame) {
  // splitmix64: a good spread of bits from a counter, so any frame's noise is at hand.
  std::uint64_t z = frame + kNoiseSeed + 0x9E3779B97F4A7C15;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

// White noise through a first difference, which leaves mostly the highs a hi-hat has.
void AddHat(Stereo& out, std::uint64_t frame, double time) {
  Rings(time, kEighth, kHatEnvelope, [&](std::int64_t eighth, double envelope) {
    const double highs = Noise(frame) - (frame > 0 ? Noise(frame - 1) : 0);
    out.Add(kHatGain * kHatAccents[static_cast<std::size_t>(eighth % 2)] * envelope * highs,
            kHatPan);
  });
}

std::int16_t ToSample(double value) {
  return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
}

class TestSignalInput : public PcmInput {
 public:
  explicit TestSignalInput(std::uint64_t frames) : frames_(frames) {
    format_.formatTag = kWaveFormatPcm;
    format_.channels = kChannels;
    format_.samplesPerSec = kRate;
    format_.avgBytesPerSec = kRate * kFrameBytes;
    format_.blockAlign = kFrameBytes;
    format_.bitsPerSample = 16;
    format_.cbSize = 0;
    tags_[TagField::Title] = "RoRovidu test signal";
    tags_[TagField::Artist] = "RoRovidu";
  }

  const VSSWaveFormat& format() const override { return format_; }
  std::optional<std::uint64_t> totalBytes() const override { return frames_ * kFrameBytes; }
  const TrackTags& tags() const override { return tags_; }

  std::size_t Read(void* buffer, std::size_t length) override {
    const std::uint64_t count = std::min<std::uint64_t>(length / kFrameBytes, frames_ - next_);
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::uint64_t i = 0; i < count; ++i, ++next_) {
      const Stereo frame = FrameAt(next_);
      for (std::int16_t sample : {ToSample(frame.left), ToSample(frame.right)}) {
        const auto bits = static_cast<std::uint16_t>(sample);
        *out++ = static_cast<std::uint8_t>(bits);
        *out++ = static_cast<std::uint8_t>(bits >> 8);
      }
    }
    return static_cast<std::size_t>(count) * kFrameBytes;
  }

  bool Rewind() override {
    next_ = 0;
    return true;
  }

 private:
  Stereo FrameAt(std::uint64_t frame) const {
    const double time = static_cast<double>(frame) / kRate;
    Stereo out;
    AddPad(out, time);
    AddPluck(out, time);
    AddBass(out, time);
    AddKick(out, time);
    AddHat(out, frame, time);
    const double remaining = static_cast<double>(frames_ - frame) / kRate;
    const double fade = std::min(1.0, remaining / kFadeOut);
    out.left *= fade;
    out.right *= fade;
    return out;
  }

  std::uint64_t frames_;
  std::uint64_t next_ = 0;
  VSSWaveFormat format_{};
  TrackTags tags_;
};

}  // namespace

std::unique_ptr<PcmInput> MakeTestSignalInput(double seconds) {
  const double clamped = std::clamp(seconds, 0.001, kTestSignalMaxSeconds);
  return std::make_unique<TestSignalInput>(
      static_cast<std::uint64_t>(std::llround(clamped * kRate)));
}

}  // namespace player
