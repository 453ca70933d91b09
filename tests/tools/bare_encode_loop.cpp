// The plainest encoder libvorbis allows: 16-bit PCM in, default settings of one mode, pages out
// as soon as the stream gives them. Whatever rorovidu writes beyond this comes from its own
// code, so comparing the two shows that the module's pass adds nothing to the library's output.
//
//   rorovidu_bare_encode_loop (-q QUALITY | -b KBPS) (--test-signal SECONDS | INPUT) OUTPUT.ogg
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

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

namespace {

constexpr int kFramesPerRead = 1024;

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

// Each libvorbis and libogg object, cleared on every path out.
struct Library {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  bool infoReady = false, commentReady = false, dspReady = false, blockReady = false;
  bool streamReady = false;
  ~Library() {
    if (streamReady)
      ogg_stream_clear(&stream);
    if (blockReady)
      vorbis_block_clear(&block);
    if (dspReady)
      vorbis_dsp_clear(&dsp);
    if (commentReady)
      vorbis_comment_clear(&comment);
    if (infoReady)
      vorbis_info_clear(&info);
  }
};

void Check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(what);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void WritePage(std::FILE* out, const ogg_page& page) {
  Check(std::fwrite(page.header, 1, page.header_len, out) == std::size_t(page.header_len) &&
            std::fwrite(page.body, 1, page.body_len, out) == std::size_t(page.body_len),
        "cannot write the output");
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
  vorbis_comment_init(&lib.comment);
  lib.commentReady = true;
  Check(vorbis_analysis_init(&lib.dsp, &lib.info) == 0, "vorbis_analysis_init failed");
  lib.dspReady = true;
  Check(vorbis_block_init(&lib.dsp, &lib.block) == 0, "vorbis_block_init failed");
  lib.blockReady = true;
  Check(ogg_stream_init(&lib.stream, 1) == 0, "ogg_stream_init failed");
  lib.streamReady = true;
}

void WriteHeaders(Library& lib, std::FILE* out) {
  ogg_packet identification, comment, setup;
  Check(vorbis_analysis_headerout(&lib.dsp, &lib.comment, &identification, &comment, &setup) == 0,
        "vorbis_analysis_headerout failed");
  ogg_stream_packetin(&lib.stream, &identification);
  ogg_stream_packetin(&lib.stream, &comment);
  ogg_stream_packetin(&lib.stream, &setup);
  ogg_page page;
  while (ogg_stream_flush(&lib.stream, &page) != 0)
    WritePage(out, page);
}

void WriteBlocks(Library& lib, std::FILE* out) {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(&lib.dsp, &lib.block) == 1) {
    vorbis_analysis(&lib.block, nullptr);
    vorbis_bitrate_addblock(&lib.block);
    while (vorbis_bitrate_flushpacket(&lib.dsp, &packet) == 1) {
      ogg_stream_packetin(&lib.stream, &packet);
      while (ogg_stream_pageout(&lib.stream, &page) != 0)
        WritePage(out, page);
    }
  }
}

void Encode(player::PcmInput& input, const Options& options, std::FILE* out) {
  const VSSWaveFormat& format = input.format();
  Check(format.formatTag == kWaveFormatPcm && format.bitsPerSample == 16 &&
            (format.channels == 1 || format.channels == 2),
        "the input is not 16-bit PCM in one or two channels");
  const int channels = format.channels;
  Library lib;
  SetUp(lib, options, channels, static_cast<long>(format.samplesPerSec));
  WriteHeaders(lib, out);
  std::vector<std::uint8_t> bytes(std::size_t{kFramesPerRead} * 2 * channels);
  for (;;) {
    const int frames = static_cast<int>(input.Read(bytes.data(), bytes.size()) / (2 * channels));
    float** buffers = vorbis_analysis_buffer(&lib.dsp, kFramesPerRead);
    for (int i = 0; i < frames; ++i) {
      for (int ch = 0; ch < channels; ++ch) {
        const std::uint8_t* in = &bytes[std::size_t(i * channels + ch) * 2];
        buffers[ch][i] =
            static_cast<float>(static_cast<std::int16_t>(in[0] | in[1] << 8)) * 0x1p-15f;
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
