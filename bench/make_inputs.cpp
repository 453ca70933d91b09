// Writes one music-like WAV file for the benchmarks: a chord pad of detuned partials, a lead line,
// a kick, a snare, a hi-hat and a filtered noise bed, all driven by a seeded generator.
//
// The files are checked against stored checksums, so every sample must come out bit for bit the
// same on any x86-64 or ARM build: the synthesis uses only IEEE additions, multiplications,
// divisions and floor (no libm transcendentals, whose last bits differ between libraries), and
// the target is built without floating-point contraction.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 44100;

enum class SampleType { S16, S24, F32 };

struct Options {
  double seconds = 120;
  int channels = 2;
  SampleType type = SampleType::S16;
  std::uint64_t seed = 1;
  std::string path;
};

// xorshift64*: integer-only, so the same seed gives the same stream everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed)
      : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (state_ == 0)
      state_ = 1;
  }
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  double Bipolar() { return static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
  int Below(int n) { return static_cast<int>((Next() >> 33) % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

// Sine of a phase in turns, from an odd polynomial on the quarter wave (error below 1e-7).
double SineTurns(double phase) {
  double q = phase - std::floor(phase);
  if (q >= 0.75)
    q -= 1.0;
  else if (q >= 0.25)
    q = 0.5 - q;
  const double x = q * 6.283185307179586;
  const double x2 = x * x;
  return x *
         (1.0 - x2 / 6.0 *
                    (1.0 - x2 / 20.0 * (1.0 - x2 / 42.0 * (1.0 - x2 / 72.0 * (1.0 - x2 / 110.0)))));
}

// Equal-tempered semitone ratios as literals, so no pow() is involved.
constexpr std::array<double, 12> kSemitone = {1.0,
                                              1.0594630943592953,
                                              1.122462048309373,
                                              1.189207115002721,
                                              1.2599210498948732,
                                              1.3348398541700344,
                                              1.4142135623730951,
                                              1.4983070768766815,
                                              1.5874010519681994,
                                              1.681792830507429,
                                              1.7817974362806785,
                                              1.8877486253633868};

double NoteHz(int midi) {
  int offset = midi - 69;
  int octave = offset >= 0 ? offset / 12 : -((11 - offset) / 12);
  double hz = 440.0 * kSemitone[offset - octave * 12];
  for (; octave > 0; --octave)
    hz *= 2.0;
  for (; octave < 0; ++octave)
    hz *= 0.5;
  return hz;
}

// Rises over `attack` seconds, falls to `sustain` over `decay`, holds, releases in the last
// `release`.
double Envelope(double t, double length, double attack, double decay, double sustain,
                double release) {
  if (t < 0 || t >= length)
    return 0;
  double level = t < attack           ? t / attack
                 : t < attack + decay ? 1.0 - (1.0 - sustain) * (t - attack) / decay
                                      : sustain;
  const double untilEnd = length - t;
  if (untilEnd < release)
    level *= untilEnd / release;
  return level;
}

// Four chords of a minor-key loop (root position triads plus a seventh), as MIDI notes.
constexpr int kChords[4][4] = {
    {57, 60, 64, 67}, {53, 57, 60, 64}, {48, 52, 55, 59}, {55, 59, 62, 65}};
constexpr int kScale[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr double kPartials[4] = {1.0, 0.5, 0.33, 0.22};

// The signal as a few mono stems; the channel mix below places them.
struct Stems {
  double padLeft = 0, padRight = 0, lead = 0, kick = 0, snare = 0, hat = 0;
};

class Song {
 public:
  explicit Song(std::uint64_t seed) : random_(seed) {
    beatSeconds_ = 60.0 / (108 + random_.Below(25));
    key_ = random_.Below(7) - 3;
    for (auto& order : chordOrder_)
      order = random_.Below(4);
    for (auto& note : melody_)
      note = random_.Below(14) - 2;
  }

  Stems Next() {
    const double t = static_cast<double>(frame_++) / kRate;
    const double beats = t / beatSeconds_;
    const double beatStart = std::floor(beats);
    const long beat = static_cast<long>(beatStart);
    const double inBeat = (beats - beatStart) * beatSeconds_;
    const long bar = beat / 4;
    const double barSeconds = 4 * beatSeconds_;
    const double inBar = t - static_cast<double>(bar) * barSeconds;

    Stems s;
    const int chord = chordOrder_[bar % 8];
    const double padLevel = Envelope(inBar, barSeconds, 0.08, 0.6, 0.6, 0.25);
    for (int v = 0; v < 4; ++v) {
      const double hz = NoteHz(kChords[chord][v] + key_);
      for (int p = 0; p < 4; ++p) {
        const double k = p + 1.0;
        // Two copies a few cents apart beat slowly against each other, one per side.
        padPhase_[v][p][0] += hz * k * 0.9982 / kRate;
        padPhase_[v][p][1] += hz * k * 1.0019 / kRate;
        padPhase_[v][p][0] -= std::floor(padPhase_[v][p][0]);
        padPhase_[v][p][1] -= std::floor(padPhase_[v][p][1]);
        s.padLeft += kPartials[p] * SineTurns(padPhase_[v][p][0]);
        s.padRight += kPartials[p] * SineTurns(padPhase_[v][p][1]);
      }
    }
    s.padLeft *= 0.05 * padLevel;
    s.padRight *= 0.05 * padLevel;

    const double halfBeat = beatSeconds_ / 2;
    const long step = static_cast<long>(std::floor(beats * 2));
    const double inStep = t - static_cast<double>(step) * halfBeat;
    const int degree = melody_[step % 32];
    if (degree >= 0) {
      const int octave = degree / 7;
      const double hz = NoteHz(69 + key_ + kScale[degree % 7] + 12 * octave);
      const double vibrato = 1.0 + 0.004 * SineTurns(t * 5.5);
      leadPhase_ += hz * vibrato / kRate;
      leadPhase_ -= std::floor(leadPhase_);
      double tone = 0;
      for (int p = 0; p < 5; ++p)
        tone += SineTurns(leadPhase_ * (p + 1)) / (p + 1.5);
      s.lead = 0.12 * tone * Envelope(inStep, halfBeat * 0.9, 0.01, 0.08, 0.5, 0.05);
    }

    // Kick: a falling sine, restarted on every beat.
    if (beat != lastBeat_) {
      lastBeat_ = beat;
      kickLevel_ = 0.55;
      kickHz_ = 130;
    }
    kickPhase_ += kickHz_ / kRate;
    kickPhase_ -= std::floor(kickPhase_);
    kickHz_ = 42 + (kickHz_ - 42) * 0.9993;
    kickLevel_ *= 0.99985;
    s.kick = kickLevel_ * SineTurns(kickPhase_);

    // Snare on beats 2 and 4, hi-hat on every half beat: noise through one-pole filters.
    const double white = random_.Bipolar();
    snareState_ += 0.35 * (white - snareState_);
    if (beat % 2 == 1)
      s.snare = 0.35 * snareState_ * Envelope(inBeat, 0.22, 0.002, 0.05, 0.3, 0.15);
    const double high = white - hatState_;
    hatState_ += 0.6 * (white - hatState_);
    s.hat = 0.12 * high * Envelope(inStep, 0.08, 0.001, 0.02, 0.25, 0.05);
    return s;
  }

 private:
  Random random_;
  double beatSeconds_;
  int key_;
  std::array<int, 8> chordOrder_{};
  std::array<int, 32> melody_{};
  long frame_ = 0;
  double padPhase_[4][4][2] = {};
  double leadPhase_ = 0, kickPhase_ = 0, kickHz_ = 130, kickLevel_ = 0;
  long lastBeat_ = -1;
  double snareState_ = 0, hatState_ = 0;
};

// Each channel gets its own share of the stems and its own noise bed, so no two channels are alike.
class ChannelMix {
 public:
  ChannelMix(int channels, std::uint64_t seed) : channels_(channels), beds_(channels) {
    for (int c = 0; c < channels; ++c)
      noise_.emplace_back(seed * 977 + static_cast<std::uint64_t>(c) + 1);
  }

  void Mix(const Stems& s, double* out) {
    for (int c = 0; c < channels_; ++c) {
      beds_[c] += 0.02 * (noise_[c].Bipolar() - beds_[c]);
      out[c] = Place(s, c) + 0.25 * beds_[c];
    }
  }

 private:
  double Place(const Stems& s, int c) const {
    const double drums = s.kick + s.snare;
    if (channels_ == 1)
      return 0.5 * (s.padLeft + s.padRight) + s.lead + drums + s.hat;
    if (channels_ == 6) {
      // WAVE order: front left, front right, centre, low-frequency, back left, back right.
      switch (c) {
        case 0:
          return s.padLeft + 0.3 * s.lead + 0.6 * drums + 0.7 * s.hat;
        case 1:
          return s.padRight + 0.3 * s.lead + 0.6 * drums + 0.3 * s.hat;
        case 2:
          return 0.8 * s.lead + 0.4 * s.snare;
        case 3:
          return 0.9 * s.kick;
        case 4:
          return 0.6 * s.padRight + 0.2 * s.hat;
        default:
          return 0.6 * s.padLeft + 0.2 * s.hat;
      }
    }
    const bool left = c % 2 == 0;
    return (left ? s.padLeft : s.padRight) + (left ? 0.6 : 0.4) * s.lead + drums +
           (left ? 0.7 : 0.3) * s.hat;
  }

  int channels_;
  std::vector<Random> noise_;
  std::vector<double> beds_;
};

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

// Plain PCM/float headers for one and two channels; three or more get the extensible form with a
// channel mask, as every tool expects for surround files.
std::vector<std::uint8_t> WaveHeader(const Options& o, std::uint32_t frames) {
  const unsigned bytes = o.type == SampleType::S16 ? 2 : o.type == SampleType::S24 ? 3 : 4;
  const unsigned tag = o.type == SampleType::F32 ? 3 : 1;
  const std::uint32_t dataSize = frames * o.channels * bytes;
  const bool extensible = o.channels > 2;
  const std::uint32_t fmtSize = extensible ? 40 : 16;
  std::vector<std::uint8_t> h;
  PutTag(h, "RIFF");
  Put32(h, 4 + 8 + fmtSize + 8 + dataSize);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  Put32(h, fmtSize);
  Put16(h, extensible ? 0xFFFE : tag);
  Put16(h, o.channels);
  Put32(h, kRate);
  Put32(h, kRate * o.channels * bytes);
  Put16(h, o.channels * bytes);
  Put16(h, bytes * 8);
  if (extensible) {
    Put16(h, 22);
    Put16(h, bytes * 8);
    Put32(h, o.channels == 6 ? 0x3F : 0);
    Put16(h, tag);
    static const std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    h.insert(h.end(), kGuidTail, kGuidTail + 14);
  }
  PutTag(h, "data");
  Put32(h, dataSize);
  return h;
}

void PutSample(std::vector<std::uint8_t>& out, SampleType type, double x) {
  x = std::clamp(x, -1.0, 1.0);
  if (type == SampleType::F32) {
    const float f = static_cast<float>(x);
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(out, bits);
    return;
  }
  const double scale = type == SampleType::S16 ? 32768.0 : 8388608.0;
  const double v = std::clamp(std::floor(x * scale + 0.5), -scale, scale - 1);
  const auto i = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  out.push_back(i & 0xFF);
  out.push_back((i >> 8) & 0xFF);
  if (type == SampleType::S24)
    out.push_back((i >> 16) & 0xFF);
}

void Write(const Options& o) {
  const auto frames = static_cast<std::uint32_t>(std::floor(o.seconds * kRate + 0.5));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(o.path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file)
    throw std::runtime_error("cannot create " + o.path);
  std::vector<std::uint8_t> out = WaveHeader(o, frames);
  Song song(o.seed);
  ChannelMix mix(o.channels, o.seed);
  std::vector<double> frame(o.channels);
  for (std::uint32_t i = 0; i < frames; ++i) {
    mix.Mix(song.Next(), frame.data());
    for (double x : frame)
      PutSample(out, o.type, x);
    if (out.size() >= (1u << 20) || i + 1 == frames) {
      if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size())
        throw std::runtime_error("cannot write " + o.path);
      out.clear();
    }
  }
  if (std::fclose(file.release()) != 0)
    throw std::runtime_error("cannot finish " + o.path);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seconds" && hasValue) {
      o.seconds = std::atof(argv[++i]);
    } else if (arg == "--channels" && hasValue) {
      o.channels = std::atoi(argv[++i]);
    } else if (arg == "--seed" && hasValue) {
      o.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--format" && hasValue) {
      const std::string_view f = argv[++i];
      if (f == "s16")
        o.type = SampleType::S16;
      else if (f == "s24")
        o.type = SampleType::S24;
      else if (f == "f32")
        o.type = SampleType::F32;
      else
        throw std::invalid_argument("--format takes s16, s24 or f32");
    } else if (o.path.empty() && !arg.starts_with("-")) {
      o.path = arg;
    } else {
      throw std::invalid_argument("unknown argument " + std::string(arg));
    }
  }
  if (o.path.empty() || o.channels < 1 || o.channels > 8 || !(o.seconds > 0) ||
      o.seconds * kRate * o.channels * 4 > 4.0e9)
    throw std::invalid_argument(
        "usage: rorovidu_make_inputs [--seconds S] [--channels 1..8] [--format s16|s24|f32] "
        "[--seed N] OUT.wav");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Write(Parse(argc, argv));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rorovidu_make_inputs: %s\n", e.what());
    return 1;
  }
}
