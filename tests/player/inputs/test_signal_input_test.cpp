/*
 * Checks the generated test signal through its reader interface: its format and length, its
 * repeatability, and whether it has the loudness, stereo spread and spectrum of music. The tests
 * drain an input into raw bytes. The last one also turns those bytes into one list of samples per
 * channel and takes a power spectrum of their mix. Reading uses up an input, so a second pass over
 * the same one needs a rewind first.
 */
#include "inputs/test_signal_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(player::PcmInput& input, std::size_t chunk) {
  Bytes all;
  Bytes buffer(chunk);
  while (std::size_t got = input.Read(buffer.data(), buffer.size())) {
    EXPECT_EQ(got % 4, 0u) << "a read ended inside a frame";
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return all;
}

// Samples as fractions of full scale, from -1 to just under 1. Both lists have the same length,
// one entry per frame.
struct Channels {
  std::vector<double> left, right;
};

Channels Samples(const Bytes& bytes) {
  Channels channels;
  // Adding 3 to the index, not subtracting it from the size, keeps the unsigned comparison right
  // for empty input.
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    // Low byte first. The cast to 16 bits restores the sign: bytes 00 80 make 32768, which becomes
    // -32768 and so -1.0.
    channels.left.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8) / 32768.0);
    channels.right.push_back(static_cast<std::int16_t>(bytes[i + 2] | bytes[i + 3] << 8) / 32768.0);
  }
  return channels;
}

// Power spectrum of the mid signal, summed over the Hann-windowed blocks in [from, to); bin k
// is at k * 44100 / kBlock Hz.
constexpr std::size_t kBlock = 1024;

double BinHertz(std::size_t bin) {
  return static_cast<double>(bin) * 44100 / kBlock;
}

// A plain Fourier sum per block, its powers added over the blocks. The end must not exceed the
// sample count. A last partial block is left out: 189630 frames give 185 blocks and leave 190
// frames unused.
std::vector<double> Spectrum(const Channels& channels, std::size_t from, std::size_t to) {
  // One full turn in 1024 steps, computed on the first call only and shared by the window and the
  // transform.
  static const auto twiddles = [] {
    std::vector<double> cosines(kBlock), sines(kBlock);
    for (std::size_t n = 0; n < kBlock; ++n) {
      cosines[n] = std::cos(2 * std::numbers::pi * static_cast<double>(n) / kBlock);
      sines[n] = std::sin(2 * std::numbers::pi * static_cast<double>(n) / kBlock);
    }
    return std::pair(cosines, sines);
  }();
  std::vector<double> power(kBlock / 2);
  std::vector<double> block(kBlock);
  for (std::size_t start = from; start + kBlock <= to; start += kBlock) {
    for (std::size_t n = 0; n < kBlock; ++n) {
      const double window = 0.5 - 0.5 * twiddles.first[n];
      block[n] = window * (channels.left[start + n] + channels.right[start + n]) / 2;
    }
    // Bin 0, the constant offset, is skipped and stays zero, so it adds nothing to the total
    // power.
    for (std::size_t k = 1; k < kBlock / 2; ++k) {
      double re = 0, im = 0;
      for (std::size_t n = 0; n < kBlock; ++n) {
        // The angle repeats after a full turn, so the remainder finds it in the table: k = 3, n =
        // 500 gives 1500, hence entry 476.
        re += block[n] * twiddles.first[k * n % kBlock];
        im -= block[n] * twiddles.second[k * n % kBlock];
      }
      power[k] += re * re + im * im;
    }
  }
  return power;
}

TEST(TestSignalInput, IsStereoCdAudioOfTheAskedLengthWithItsOwnTexts) {
  struct Case {
    double seconds;
    std::uint64_t frames;
  };
  // A part of a frame is dropped: 0.001 s is 44.1 frames and gives 44, 2.00001 s is 88200.4 and
  // gives 88200.
  const Case cases[] = {{1.0, 44100}, {0.5, 22050}, {0.001, 44}, {2.00001, 88200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto input = player::MakeTestSignalInput(c.seconds);
    const VSSWaveFormat& format = input->format();
    EXPECT_EQ(format.formatTag, kWaveFormatPcm);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplesPerSec, 44100u);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.blockAlign, 4);
    EXPECT_EQ(format.avgBytesPerSec, 176400u);
    EXPECT_EQ(input->totalBytes(), c.frames * 4);
    // A buffer that is no whole number of frames still gets whole frames only.
    EXPECT_EQ(ReadAll(*input, 1023).size(), c.frames * 4);
    // Room for 16 frames, so a zero can't come from too small a buffer.
    Bytes buffer(64);
    EXPECT_EQ(input->Read(buffer.data(), buffer.size()), 0u) << "more after the end";
  }
  auto input = player::MakeTestSignalInput(1);
  EXPECT_EQ(input->tags()[player::TagField::Title], "RoRovidu test signal");
  EXPECT_EQ(input->tags()[player::TagField::Artist], "RoRovidu");
}

TEST(TestSignalInput, GivesTheSameSamplesWhateverTheReadsAndAfterRewinding) {
  auto first = player::MakeTestSignalInput(2);
  auto second = player::MakeTestSignalInput(2);
  const Bytes whole = ReadAll(*first, 1 << 20);
  // Reads of 37 frames against one buffer larger than the whole 352800 bytes: a generator whose
  // state depended on read boundaries would differ here.
  EXPECT_EQ(ReadAll(*second, 4 * 37), whole);
  ASSERT_TRUE(first->Rewind());
  EXPECT_EQ(ReadAll(*first, 4 * 1000), whole);
  // A longer signal is the same music, only the fade at the end comes later.
  const Bytes longer = ReadAll(*player::MakeTestSignalInput(3), 1 << 20);
  // 1.9 s in bytes: 335160, or 83790 whole frames. Only the last 0.1 s of the shorter signal may
  // differ.
  const std::size_t beforeFade = 4 * 44100 * 19 / 10;
  EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + beforeFade, longer.begin()));
}

TEST(TestSignalInput, SoundsLikeMusicNotSilenceOrATone) {
  // It ends in the middle of a chord.
  const Channels signal = Samples(ReadAll(*player::MakeTestSignalInput(4.3), 1 << 16));
  ASSERT_EQ(signal.left.size(), 43u * 4410);

  double peak = 0, leftEnergy = 0, rightEnergy = 0, product = 0;
  for (std::size_t i = 0; i < signal.left.size(); ++i) {
    const double l = signal.left[i], r = signal.right[i];
    peak = std::max({peak, std::abs(l), std::abs(r)});
    leftEnergy += l * l;
    rightEnergy += r * r;
    product += l * r;
  }
  const double energy =
      (leftEnergy + rightEnergy) / (2.0 * static_cast<double>(signal.left.size()));
  // The energy is already a mean square, hence 10 and not 20 times the logarithm. The limits -30
  // and -10 dB are an RMS of about 0.032 and 0.32.
  const double rmsDb = 10 * std::log10(energy);
  EXPECT_GT(rmsDb, -30) << "too quiet to hear the encoding";
  EXPECT_LT(rmsDb, -10);
  EXPECT_LT(peak, 0.95) << "clipped";
  // It starts from silence and fades out, so neither end clicks.
  EXPECT_LT(std::abs(signal.left.front()) + std::abs(signal.right.front()), 0.01);
  for (std::size_t i = signal.left.size() - 10; i < signal.left.size(); ++i)
    EXPECT_LT(std::abs(signal.left[i]) + std::abs(signal.right[i]), 0.01) << i;
  // Two channels with something in common, not one channel twice.
  const double correlation = product / std::sqrt(leftEnergy * rightEnergy);
  EXPECT_LT(correlation, 0.99);
  EXPECT_GT(correlation, 0.5);

  // Bass and kick, the chords, the upper partials and the hi-hat each carry a share.
  struct Band {
    double low, high, minimumShare;
  };
  const Band bands[] = {
      {20, 250, 0.05}, {250, 2000, 0.05}, {2000, 6000, 0.002}, {6000, 20000, 0.0005}};
  const std::vector<double> total = Spectrum(signal, 0, signal.left.size());
  double sum = 0;
  for (double power : total)
    sum += power;
  for (const Band& band : bands) {
    SCOPED_TRACE(band.low);
    double share = 0;
    for (std::size_t k = 0; k < total.size(); ++k) {
      // The lower edge is included and the upper is not, so no bin counts twice. Bins are about 43
      // Hz apart: the lowest band takes bins 1 to 5, up to 215 Hz.
      if (BinHertz(k) >= band.low && BinHertz(k) < band.high)
        share += total[k] / sum;
    }
    EXPECT_GT(share, band.minimumShare);
  }
  // A tone would put most of the power into one bin and its neighbours.
  EXPECT_LT(*std::max_element(total.begin(), total.end()) / sum, 0.4);
}

}  // namespace
