// Time per frame of every PCM reader, fed by a source that copies one prebuilt block per call
// as a real source copies out of its decode buffer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pcm_readers.h"
#include "support/pcm_builder.h"

namespace {

using support::SampleFormat;

// Frames in the prebuilt block and in each output buffer. The figures per frame count this many
// for every call of a reader.
constexpr int kBlock = 1024;

// A source that never runs dry: each Read starts again at the head of the block, so the timed loop
// needs no rewind.
class BlockSource : public VSSAudioSource {
 public:
  explicit BlockSource(std::vector<std::uint8_t> block) : block_(std::move(block)) {}

  VssULong Rewind() override { return 0; }
  VssULong GetLength(std::int64_t* bytes) override {
    *bytes = -1;
    return 0;
  }
  VssULong GetFormat(VSSWaveFormat*) override { return 0; }
  VssULong Read(void* buffer, VssULong wanted, VssULong* delivered) override {
    // A request beyond the block is cut to its size, which keeps the copy inside the block; the
    // count delivered tells the reader.
    const VssULong count = wanted < block_.size() ? wanted : static_cast<VssULong>(block_.size());
    std::memcpy(buffer, block_.data(), count);
    *delivered = count;
    return 0;
  }

 private:
  std::vector<std::uint8_t> block_;
};

void ReadBlocks(benchmark::State& state, SampleFormat format, int channels) {
  BlockSource source(support::PackSamples(format, support::MakeTones(channels, kBlock, 44100)));
  rorovidu::PcmWorkArea work(channels);
  // The buffers point into these vectors, so the vectors must not be resized once the pointers are
  // taken.
  std::vector<std::vector<float>> storage(channels, std::vector<float>(kBlock));
  std::vector<float*> buffers;
  for (auto& buffer : storage)
    buffers.push_back(buffer.data());
  // Looked up once, before the clock starts, so that only the reader and the source's copy are
  // timed.
  const rorovidu::PcmReader reader = rorovidu::PcmReaderTable[rorovidu::PcmReaderIndex(
      support::TagOf(format), support::BitsOf(format), channels)];

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    int frames = reader(&source, buffers.data(), channels, work);
    // Together these make the compiler treat the result and the samples written as used, so it
    // cannot drop the work.
    benchmark::DoNotOptimize(frames);
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.SetItemsProcessed(static_cast<std::int64_t>(frames));
  // With 2 channels, 1000 iterations make 1,024,000 frames; 2,048,000 ns would then show as 2 ns
  // per frame and 1 ns per sample.
  state.counters["ns_per_frame"] = elapsed.count() / frames;
  state.counters["ns_per_sample"] = elapsed.count() / (frames * channels);
}

struct Registration {
  const char* format;
  SampleFormat sampleFormat;
};

// Mono, stereo, and the general reader at 3, 6 (5.1) and 8 (7.1) channels.
const int kChannelCounts[] = {1, 2, 3, 6, 8};

int RegisterAll() {
  const Registration formats[] = {{"U8", SampleFormat::U8},
                                  {"S16", SampleFormat::S16},
                                  {"S24", SampleFormat::S24},
                                  {"S32", SampleFormat::S32},
                                  {"F32", SampleFormat::F32}};
  for (const Registration& r : formats) {
    for (int channels : kChannelCounts) {
      // Gives names such as ReadS16Stereo and ReadF32Multi/6.
      const std::string layout = channels == 1   ? "Mono"
                                 : channels == 2 ? "Stereo"
                                                 : "Multi/" + std::to_string(channels);
      benchmark::RegisterBenchmark(("Read" + std::string(r.format) + layout).c_str(), ReadBlocks,
                                   r.sampleFormat, channels);
    }
  }
  return 0;
}

// Initialising this constant runs the registration before main, so the benchmarks exist when the
// library looks for them. The return value serves only this purpose.
const int kRegistered = RegisterAll();

}  // namespace

BENCHMARK_MAIN();
