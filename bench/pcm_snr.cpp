// Signal-to-noise ratio of a decoded encode against its input, both as raw 32-bit float samples
// (interleaved, native byte order, as `ffmpeg -f f32le` writes them). Prints the sample count of
// each and the ratio in dB over the samples both have; the counts must match for a faithful
// decode, so the caller compares them too.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<float> ReadSamples(const char* path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
    throw std::runtime_error(std::string("cannot open ") + path);
  const auto bytes = static_cast<std::size_t>(in.tellg());
  std::vector<float> samples(bytes / sizeof(float));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(samples.data()),
          static_cast<std::streamsize>(samples.size() * sizeof(float)));
  if (!in)
    throw std::runtime_error(std::string("cannot read ") + path);
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s REFERENCE.f32 DECODED.f32\n", argv[0]);
    return 2;
  }
  try {
    const std::vector<float> reference = ReadSamples(argv[1]);
    const std::vector<float> decoded = ReadSamples(argv[2]);
    const std::size_t n = std::min(reference.size(), decoded.size());
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double error = double(decoded[i]) - reference[i];
      signal += double(reference[i]) * reference[i];
      noise += error * error;
    }
    std::printf("%zu %zu %.4f\n", reference.size(), decoded.size(),
                10 * std::log10(signal / noise));
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return EXIT_FAILURE;
  }
}
