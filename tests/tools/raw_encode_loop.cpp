// A libvorbis encode loop with nothing but the libraries it is linked with: raw 32-bit float
// samples in (interleaved, already in Vorbis channel order), one stream with serial 1 out. Built
// once per set of libvorbis patches, so two builds' streams can be compared byte for byte.
// Managed mode takes the module's two kinds of limits: a range for the bitrate
// (vorbis_encode_setup_managed's upper and lower) and hard limits (OV_ECTL_RATEMANAGE_HARD).
//
//   rorovidu_raw_encode_loop_SET CHANNELS RATE (-q QUALITY | -b KBPS [--range MIN MAX]
//                                [--hard MIN MAX]) INPUT.f32 OUTPUT.ogg
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vorbis_encode_loop.h"

namespace {

using namespace encodeloop;

struct Options {
  int channels = 0;
  long rate = 0;
  bool managed = false;
  double value = 0;                   // quality, or kilobits per second
  long rangeMin = -1, rangeMax = -1;  // kilobits per second; -1: none
  long hardMin = -1, hardMax = -1;
  std::string input;
  std::string output;
};

Options ParseOptions(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 6)
    throw std::runtime_error(
        "usage: CHANNELS RATE (-q Q | -b KBPS [--range MIN MAX] [--hard MIN MAX]) IN OUT");
  Options options;
  options.channels = std::stoi(args[0]);
  options.rate = std::stol(args[1]);
  options.managed = args[2] == "-b";
  if (!options.managed && args[2] != "-q")
    throw std::runtime_error("the mode is -q or -b");
  options.value = std::stod(args[3]);
  std::size_t i = 4;
  for (; i + 2 < args.size(); i += 3) {
    long& low = args[i] == "--range" ? options.rangeMin : options.hardMin;
    long& high = args[i] == "--range" ? options.rangeMax : options.hardMax;
    if (!options.managed || (args[i] != "--range" && args[i] != "--hard"))
      throw std::runtime_error("unknown option " + args[i]);
    low = std::stol(args[i + 1]);
    high = std::stol(args[i + 2]);
  }
  if (i + 2 != args.size())
    throw std::runtime_error("expected INPUT and OUTPUT after the options");
  options.input = args[i];
  options.output = args[i + 1];
  return options;
}

long Bits(long kbps) {
  return kbps < 0 ? -1 : kbps * 1000;
}

void SetUp(Library& lib, const Options& o) {
  vorbis_info_init(&lib.info);
  lib.infoReady = true;
  const int setup =
      o.managed
          ? vorbis_encode_setup_managed(&lib.info, o.channels, o.rate, Bits(o.rangeMax),
                                        static_cast<long>(o.value * 1000), Bits(o.rangeMin))
          : vorbis_encode_setup_vbr(&lib.info, o.channels, o.rate, static_cast<float>(o.value));
  Check(setup == 0, "libvorbis refused the mode");
  if (o.hardMin >= 0 || o.hardMax >= 0) {
    ovectl_ratemanage_arg management{};
    vorbis_encode_ctl(&lib.info, OV_ECTL_RATEMANAGE_GET, &management);
    management.management_active = 1;
    management.bitrate_hard_min = Bits(o.hardMin);
    management.bitrate_hard_max = Bits(o.hardMax);
    Check(vorbis_encode_ctl(&lib.info, OV_ECTL_RATEMANAGE_HARD, &management) == 0,
          "libvorbis refused the hard limits");
  }
  Check(vorbis_encode_setup_init(&lib.info) == 0, "libvorbis refused the set-up");
  StartAnalysis(lib);
}

void Encode(const Options& options, std::FILE* in, std::FILE* out) {
  Library lib;
  SetUp(lib, options);
  WriteHeaders(lib, out);
  const std::size_t channels = static_cast<std::size_t>(options.channels);
  std::vector<float> samples(kFramesPerRead * channels);
  for (;;) {
    const std::size_t frames =
        std::fread(samples.data(), sizeof(float) * channels, kFramesPerRead, in);
    Check(!std::ferror(in), "cannot read the input");
    float** buffers = vorbis_analysis_buffer(&lib.dsp, kFramesPerRead);
    for (std::size_t i = 0; i < frames; ++i)
      for (std::size_t ch = 0; ch < channels; ++ch)
        buffers[ch][i] = samples[i * channels + ch];
    vorbis_analysis_wrote(&lib.dsp, static_cast<int>(frames));
    WriteBlocks(lib, out);
    if (frames == 0)
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    File in(std::fopen(options.input.c_str(), "rb"));
    Check(in != nullptr, "cannot open the input");
    File out(std::fopen(options.output.c_str(), "wb"));
    Check(out != nullptr, "cannot open the output");
    Encode(options, in.get(), out.get());
    Check(std::fclose(out.release()) == 0, "cannot write the output");
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return EXIT_FAILURE;
  }
}
