// A WAV file of any bytes read by the host program as a file, from memory and from a real pipe,
// in reads of any sizes, directly and through the source the encoder is handed. Ogg Vorbis seeds
// lead it into the program's own Ogg Vorbis decoding, which any input file can reach as well.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "formats/byte_input.h"
#include "formats/content_kind.h"
#include "formats/riff_chunks.h"
#include "fuzz_input.h"
#include "inputs/audio_source.h"
#include "inputs/pcm_input.h"
#include "inputs/wav_parser.h"
#include "ogg_seed.h"

namespace {

std::string wavPath;

void Fail(const char* what) {
  std::fprintf(stderr, "wav input fuzz: %s\n", what);
  std::abort();
}

struct ReadPlan {
  std::vector<std::size_t> sizes;  // taken in turn, over and over
  bool throughSource = false;      // through the encoder's VSSAudioSource instead
  // The WAV parser read the header, so the declared length is ours to keep; libsndfile's frame
  // count for other files is its own estimate.
  bool lengthDeclared = false;
};

// Every sample byte the input gives, or nothing when it turns out damaged. Checks what every
// read must keep: never more than asked, whole frames only.
std::optional<std::vector<std::uint8_t>> Drain(player::PcmInput& input, const ReadPlan& plan) {
  const std::size_t frame = input.format().blockAlign;
  player::HostAudioSource source(input);
  std::vector<std::uint8_t> samples;
  std::vector<std::uint8_t> buffer;
  std::size_t emptyTurns = 0;
  bool ended = false;  // an empty read with room for a frame: the input is done
  for (std::size_t turn = 0;; ++turn) {
    const std::size_t wanted = plan.sizes[turn % plan.sizes.size()];
    buffer.assign(wanted, 0);
    std::size_t got = 0;
    if (plan.throughSource) {
      VssULong delivered = 0;
      source.Read(buffer.data(), static_cast<VssULong>(wanted), &delivered);
      if (source.failed())
        return std::nullopt;
      got = delivered;
    } else {
      try {
        got = input.Read(buffer.data(), wanted);
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
    if (got > wanted)
      Fail("a read delivered more than it was asked for");
    if (frame != 0 && got % frame != 0)
      Fail("a read delivered part of a frame");
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + got);
    // A read that can hold no frame delivers nothing without the input having ended.
    emptyTurns = got == 0 ? emptyTurns + 1 : 0;
    ended = got == 0 && (frame == 0 || wanted >= frame);
    if (ended || emptyTurns > plan.sizes.size())
      break;
    if (samples.size() > (1u << 20))
      break;
  }
  // A format with no bytes to a frame has no samples to give; the encoder refuses it by name. A
  // plan whose reads are all smaller than a frame reads nothing and says nothing of the length.
  if (ended && plan.lengthDeclared && frame != 0 && input.totalBytes() &&
      samples.size() != *input.totalBytes())
    Fail("the samples read differ in length from what the header declares");
  return samples;
}

std::unique_ptr<player::PcmInput> OpenOrNull(const std::string& path) {
  try {
    return player::OpenPcmInput(path);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The WAV header as the parser reads it from memory, when the program reads the file directly.
std::unique_ptr<player::PcmInput> FromMemory(const std::vector<std::uint8_t>& bytes) {
  if (!player::IsRiffWaveHead(bytes.data(), bytes.size()))
    return nullptr;
  // The program decodes what its head shows to be a wrapped Ogg Vorbis stream instead.
  const std::size_t head = std::min(bytes.size(), player::kContentHeadBytes);
  if (player::ContentKindOf(std::span(bytes.data(), head)) == player::ContentKind::RiffOggVorbis)
    return nullptr;
  auto memory = std::make_unique<player::MemoryByteInput>(bytes, true);
  try {
    player::WavLayout layout = player::ParseWavHeader(*memory);
    if (layout.needsDecoding)
      return nullptr;
    return player::MakeWavInput(std::move(memory), std::move(layout));
  } catch (const std::exception&) {
    return nullptr;
  }
}

void ReadFile(const std::vector<std::uint8_t>& bytes, ReadPlan plan) {
  std::unique_ptr<player::PcmInput> fromMemory = FromMemory(bytes);
  plan.lengthDeclared = fromMemory != nullptr;
  std::unique_ptr<player::PcmInput> input = OpenOrNull(wavPath);
  if (input == nullptr) {
    if (fromMemory != nullptr)
      Fail("a WAV header read well from memory is refused from a file");
    return;
  }
  const auto first = Drain(*input, plan);
  if (!first)
    return;
  // Only our own reader is held to an exact rewind: libsndfile's MPEG decoding of a damaged
  // stream lands elsewhere after a seek, which is the library's affair.
  if (!plan.lengthDeclared)
    return;
  if (!input->Rewind())
    Fail("a regular file cannot go back to its first frame");
  if (Drain(*input, plan) != first)
    Fail("a file read again after rewinding gives other samples");
  if (fromMemory != nullptr && Drain(*fromMemory, plan) != first)
    Fail("the same WAV bytes give other samples from memory than from a file");
}

// The bytes arrive through a real pipe on standard input, written by a thread of their own.
void ReadPipe(const std::vector<std::uint8_t>& bytes, const ReadPlan& plan) {
  int ends[2];
  if (::pipe(ends) != 0 || ::dup2(ends[0], STDIN_FILENO) < 0)
    Fail("no pipe");
  ::close(ends[0]);
  const std::size_t split = bytes.empty() ? 0 : plan.sizes[0] % bytes.size();
  std::thread writer([&bytes, split, out = ends[1]] {
    // Two writes, so the reader also sees a pipe that has only part of a header yet.
    const std::size_t parts[2][2] = {{0, split}, {split, bytes.size()}};
    for (const auto& part : parts) {
      for (std::size_t at = part[0]; at < part[1];) {
        const ssize_t written = ::write(out, bytes.data() + at, part[1] - at);
        if (written <= 0)
          break;
        at += static_cast<std::size_t>(written);
      }
    }
    ::close(out);
  });
  {
    std::unique_ptr<player::PcmInput> input = OpenOrNull("-");
    if (input != nullptr) {
      ReadPlan piped = plan;
      piped.lengthDeclared = FromMemory(bytes) != nullptr;
      const auto first = Drain(*input, piped);
      // The WAV reader streams a pipe and cannot go back. A decoder keeps the last stretch of a
      // pipe it read, so a short stream may start again; our own Ogg Vorbis decoding must then
      // give the same samples (libsndfile's MPEG seek is its own affair, as for files).
      const bool rewound = input->Rewind();
      if (rewound && piped.lengthDeclared)
        Fail("a WAV read from a pipe claims to go back to its first frame");
      const std::size_t head = std::min(bytes.size(), player::kContentHeadBytes);
      const bool ownDecoder =
          player::ContentKindOf(std::span(bytes.data(), head)) != player::ContentKind::Other;
      if (rewound && first && ownDecoder && Drain(*input, piped) != first)
        Fail("a piped Ogg Vorbis stream gives other samples after going back to its start");
    }
  }
  // Whatever the reader left, the writer finds no reader and stops.
  ::close(STDIN_FILENO);
  writer.join();
}

std::vector<std::uint8_t> MinimalWav(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits,
                                     std::uint32_t dataBytes, std::size_t sampleBytes) {
  fuzz::SeedWriter wav;
  const std::uint16_t align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
  wav.Bytes("RIFF").U32(36 + dataBytes).Bytes("WAVEfmt ").U32(16).U16(tag).U16(channels);
  wav.U32(44100).U32(44100u * align).U16(align).U16(bits).Bytes("data").U32(dataBytes);
  for (std::size_t i = 0; i < sampleBytes; ++i)
    wav.U8(static_cast<std::uint8_t>(i * 37));
  return wav.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  auto seed = [](std::uint8_t mode, std::vector<std::uint16_t> sizes,
                 std::vector<std::uint8_t> wav) {
    fuzz::SeedWriter writer;
    writer.U8(mode).U8(static_cast<std::uint8_t>(sizes.size()));
    for (std::uint16_t size : sizes)
      writer.U16(size);
    return writer.Bytes(wav).bytes();
  };
  const auto pcm16 = MinimalWav(1, 2, 16, 400, 400);
  const auto float32 = MinimalWav(3, 1, 32, 64, 64);
  const auto open = MinimalWav(1, 1, 8, 0xFFFFFFFF, 77);
  const auto cut = MinimalWav(1, 6, 24, 1800, 300);
  const auto vorbis = fuzz::EncodeOggVorbis(2, 44100, 3000, {"TITLE=Seed", "title=second", "A="});
  const auto vorbisMono = fuzz::EncodeOggVorbis(1, 8000, 300, {});
  fuzz::WriteSeedsIfAsked(*argc, *argv,
                          {
                              seed(0, {4096}, pcm16),
                              seed(1, {3, 4, 1000}, pcm16),
                              seed(2, {7}, float32),
                              seed(3, {1}, open),
                              seed(1, {18, 5}, open),
                              seed(0, {50}, cut),
                              seed(1, {50}, cut),
                              seed(0, {4096}, vorbis),
                              seed(3, {333, 17}, vorbis),
                              seed(2, {64}, vorbisMono),
                          });
  std::signal(SIGPIPE, SIG_IGN);
  wavPath = fuzz::ScratchFolder() + "/input.wav";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t mode = input.U8();
  ReadPlan plan;
  plan.throughSource = (mode & 2) != 0;
  const int count = 1 + input.U8() % 8;
  for (int i = 0; i < count; ++i)
    plan.sizes.push_back(1 + input.U16() % 8192);
  const std::vector<std::uint8_t> bytes = input.Rest(1 << 16);
  if ((mode & 1) == 0) {
    std::ofstream(wavPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ReadFile(bytes, plan);
  } else {
    ReadPipe(bytes, plan);
  }
  return 0;
}
