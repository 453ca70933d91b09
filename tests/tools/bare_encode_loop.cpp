// The plainest encoder libvorbis allows: PCM in, default settings of one mode, pages out as soon
// as the stream gives them. Whatever rorovidu writes beyond this comes from its own code, so
// comparing the two shows that the module's pass adds nothing to the library's output.
//
// Samples become floats as a WAVE player's encoder is expected to make them (8-bit offset by 128,
// integers scaled by powers of two, 32-bit integers by 2^31 + 256, floats as they are), and the
// channels of 3 to 8 channel input are put in the order Vorbis fixes for those counts.
//
//   rorovidu_bare_encode_loop (-q QUALITY | -b KBPS) (--test-signal SECONDS | INPUT) OUTPUT.ogg
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "inputs/pcm_input.h"
#include "inputs/test_signal_input.h"
#include "vorbis_encode_loop.h"

namespace {

using namespace encodeloop;

struct Options {
  bool managed = false;
  double value = 0;              // quality, or kilobits per second
  double testSignalSeconds = 0;  // 0: read `input`
  std::string input;
  std::string output;
};

Options ParseOptions(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool testSignal = args.size() == 5 && args[2] == "--test-signal";
  if (!(args.size() == 4 || testSignal) || (args[0] != "-q" && args[0] != "-b"))
    throw std::runtime_error("usage: (-q Q | -b KBPS) (--test-signal SECONDS | INPUT) OUT.ogg");
  Options options;
  options.managed = args[0] == "-b";
  options.value = std::stod(args[1]);
  if (testSignal)
    options.testSignalSeconds = std::stod(args[3]);
  else
    options.input = args[2];
  options.output = args.back();
  return options;
}

void SetUp(Library& lib, const Options& options, int channels, long rate) {
  vorbis_info_init(&lib.info);
  lib.infoReady = true;
  const int setup =
      options.managed
          ? vorbis_encode_setup_managed(&lib.info, channels, rate, -1,
                                        static_cast<long>(options.value * 1000), -1)
          : vorbis_encode_setup_vbr(&lib.info, channels, rate, static_cast<float>(options.value));
  Check(setup == 0 && vorbis_encode_setup_init(&lib.info) == 0, "libvorbis refused the mode");
  StartAnalysis(lib);
}

// Row n-1: the Vorbis channel of each WAVE channel (FL FR FC LFE BL BR SL SR, as the speaker mask
// orders them) of an n-channel input.
constexpr int kVorbisChannel[8][8] = {
    {0},
    {0, 1},
    {0, 2, 1},
    {0, 1, 2, 3},
    {0, 2, 1, 3, 4},
    {0, 2, 1, 5, 3, 4},
    {0, 2, 1, 6, 5, 3, 4},
    {0, 2, 1, 7, 5, 6, 3, 4},
};

int VorbisChannel(int channels, int waveChannel) {
  return channels <= 8 ? kVorbisChannel[channels - 1][waveChannel] : waveChannel;
}

float SampleValue(const std::uint8_t* in, const VSSWaveFormat& format) {
  switch (format.bitsPerSample) {
    case 8:
      return static_cast<float>(in[0] - 128) * 0x1p-7f;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(in[0] | in[1] << 8)) * 0x1p-15f;
    case 24: {
      const std::int32_t value = static_cast<std::int32_t>(
          static_cast<std::uint32_t>(in[0] << 8 | in[1] << 16 | in[2] << 24));
      return static_cast<float>(value >> 8) * 0x1p-23f;
    }
    default: {
      const std::uint32_t bits = static_cast<std::uint32_t>(in[0]) | in[1] << 8 | in[2] << 16 |
                                 static_cast<std::uint32_t>(in[3]) << 24;
      if (format.formatTag == kWaveFormatIeeeFloat)
        return std::bit_cast<float>(bits);
      return static_cast<float>(static_cast<std::int32_t>(bits) / 2147483904.0);
    }
  }
}

void Encode(player::PcmInput& input, const Options& options, std::FILE* out) {
  const VSSWaveFormat& format = input.format();
  const bool integer = format.formatTag == kWaveFormatPcm &&
                       (format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                        format.bitsPerSample == 24 || format.bitsPerSample == 32);
  const bool real = format.formatTag == kWaveFormatIeeeFloat && format.bitsPerSample == 32;
  Check((integer || real) && format.channels > 0,
        "the input is neither integer PCM of 8 to 32 bits nor 32-bit float");
  const int channels = format.channels;
  const std::size_t sampleBytes = format.bitsPerSample / 8;
  Library lib;
  SetUp(lib, options, channels, static_cast<long>(format.samplesPerSec));
  WriteHeaders(lib, out);
  std::vector<std::uint8_t> bytes(std::size_t{kFramesPerRead} * sampleBytes * channels);
  for (;;) {
    const int frames =
        static_cast<int>(input.Read(bytes.data(), bytes.size()) / (sampleBytes * channels));
    float** buffers = vorbis_analysis_buffer(&lib.dsp, kFramesPerRead);
    for (int i = 0; i < frames; ++i) {
      for (int ch = 0; ch < channels; ++ch) {
        const std::uint8_t* in = &bytes[(std::size_t(i) * channels + ch) * sampleBytes];
        buffers[VorbisChannel(channels, ch)][i] = SampleValue(in, format);
      }
    }
    vorbis_analysis_wrote(&lib.dsp, frames);
    WriteBlocks(lib, out);
    if (frames == 0)
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    std::unique_ptr<player::PcmInput> input =
        options.testSignalSeconds > 0 ? player::MakeTestSignalInput(options.testSignalSeconds)
                                      : player::OpenPcmInput(options.input);
    File out(std::fopen(options.output.c_str(), "wb"));
    Check(out != nullptr, "cannot open the output");
    Encode(*input, options, out.get());
    Check(std::fclose(out.release()) == 0, "cannot write the output");
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rorovidu_bare_encode_loop: %s\n", error.what());
    return EXIT_FAILURE;
  }
}
