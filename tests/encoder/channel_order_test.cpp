// Multi-channel WAVE input encoded through the readers must come out of an independent decoder
// with every speaker where Vorbis puts it. Each WAVE channel carries its own tone, so the tone a
// decoded channel holds tells which input channel it came from.
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "pcm_readers.h"
#include "support/memory_source.h"
#include "support/pcm_builder.h"

namespace {

constexpr long kRate = 44100;
// Half a second gives 22050 frames, enough for ToneEnergy, which reads up to sample 2048 + 16384 =
// 18432.
constexpr int kFrames = kRate / 2;

// The enumerator values index the tables in NameOf and ToneOf, so a new or moved speaker has to
// change both tables in step.
enum class Speaker { FL, FR, FC, LFE, BL, BR, BC, SL, SR };

const char* NameOf(Speaker speaker) {
  const char* names[] = {"FL", "FR", "FC", "LFE", "BL", "BR", "BC", "SL", "SR"};
  return names[static_cast<int>(speaker)];
}

struct LayoutCase {
  const char* name;
  // WAVE files order channels by their speaker-mask bit; Vorbis has an order of its own.
  std::vector<Speaker> wave;
  // This must hold the same speakers as `wave` in another order, since the test looks only for
  // tones that `wave` put into the input.
  std::vector<Speaker> vorbis;
};

using enum Speaker;
// In the 5.1 row, Vorbis channel 1 is FC, which sits at WAVE index 2, so decoded channel 1 must
// hold the tone of input channel 2.
const LayoutCase kLayouts[] = {
    {"3.0", {FL, FR, FC}, {FL, FC, FR}},
    {"5.0", {FL, FR, FC, BL, BR}, {FL, FC, FR, BL, BR}},
    {"5.1", {FL, FR, FC, LFE, BL, BR}, {FL, FC, FR, BL, BR, LFE}},
    {"6.1", {FL, FR, FC, LFE, BC, SL, SR}, {FL, FC, FR, SL, SR, BC, LFE}},
    {"7.1", {FL, FR, FC, LFE, BL, BR, SL, SR}, {FL, FC, FR, SL, SR, BL, BR, LFE}},
};

// libvorbis codes the LFE of a 5.1 stream with little bandwidth, so that speaker gets a low tone.
double ToneOf(Speaker speaker) {
  // Neighbouring tones lie at least 320 Hz apart, far wider than the few hertz the window in
  // ToneEnergy smears a tone over.
  const double tones[] = {400, 750, 1100, 80, 1450, 1800, 2150, 2500, 2850};
  return tones[static_cast<int>(speaker)];
}

// Samples go in frame by frame, one per speaker in WAVE order. A tone depends only on its speaker,
// so it stays recognisable wherever the readers move it.
std::vector<std::uint8_t> MakeInput(const std::vector<Speaker>& wave) {
  std::vector<double> interleaved;
  interleaved.reserve(static_cast<std::size_t>(kFrames) * wave.size());
  for (int i = 0; i < kFrames; ++i) {
    for (Speaker speaker : wave) {
      interleaved.push_back(0.4 * std::sin(2 * std::numbers::pi * ToneOf(speaker) * i / kRate));
    }
  }
  return support::PackSamples(support::SampleFormat::S16, interleaved);
}

// The library objects of one small encode, cleared in reverse order of their set-up.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // These two flags record how far set-up got. When EncodeThroughReader returns early, the
  // destructor must not clear a block, dsp state or stream that was never initialised.
  bool analysing = false;
  bool streaming = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (streaming)
      ogg_stream_clear(&stream);
    if (analysing) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

std::vector<unsigned char> EncodeThroughReader(int channels, std::vector<std::uint8_t> pcm) {
  support::MemorySource source(support::FormatOf(support::SampleFormat::S16, channels, kRate),
                               std::move(pcm));
  rorovidu::PcmWorkArea work(channels);
  // The reader is picked by format tag, sample width and channel count, so each layout in kLayouts
  // runs the table entry for its own channel count.
  const rorovidu::PcmReader reader =
      rorovidu::PcmReaderTable[rorovidu::PcmReaderIndex(kWaveFormatPcm, 16, channels)];

  std::vector<unsigned char> out;
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, channels, kRate, 0.4f) != 0) {
    ADD_FAILURE() << "libvorbis refused " << channels << " channels";
    return out;
  }
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  e.analysing = true;
  ogg_stream_init(&e.stream, 1);
  e.streaming = true;

  ogg_packet identification, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &identification, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &identification);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);

  ogg_page page;
  // The page only points into memory owned by the stream state, which later calls reuse, so the
  // bytes are copied out at once.
  auto append = [&out](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  // Flushing forces the header packets out even though they don't fill a page. Vorbis in Ogg needs
  // the first audio packet to begin on a fresh page.
  while (ogg_stream_flush(&e.stream, &page) != 0)
    append(page);

  bool endOfStream = false;
  while (!endOfStream) {
    float** buffers = vorbis_analysis_buffer(&e.dsp, 1024);
    // The reader fills libvorbis's own buffers and its result is passed on as the frame count. A
    // count of 0 tells libvorbis that the input is over, which makes it mark the last packet; the
    // outer loop ends only when the page with that mark comes out.
    vorbis_analysis_wrote(&e.dsp, reader(&source, buffers, channels, work));
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
        ogg_stream_packetin(&e.stream, &packet);
        while (!endOfStream && ogg_stream_pageout(&e.stream, &page) != 0) {
          append(page);
          endOfStream = ogg_page_eos(&page) != 0;
        }
      }
    }
  }
  return out;
}

// The bytes are borrowed, so the vector must outlive the decoder that reads through this struct.
struct MemoryFile {
  const std::vector<unsigned char>* bytes;
  std::size_t position = 0;
};

std::size_t ReadMemory(void* destination, std::size_t size, std::size_t count, void* file) {
  auto* f = static_cast<MemoryFile*>(file);
  const std::size_t n = std::min(size * count, f->bytes->size() - f->position);
  std::memcpy(destination, f->bytes->data() + f->position, n);
  f->position += n;
  // Like fread, the result counts whole items, not bytes, and the zero check avoids a division by
  // zero.
  return size == 0 ? 0 : n / size;
}

int SeekMemory(void* file, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(file);
  const ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->position)
                                                : static_cast<ogg_int64_t>(f->bytes->size());
  // Seeking exactly to the end is allowed, because vorbisfile does so to learn the length.
  // Refusing anything outside keeps `position` within the size, so the subtraction in ReadMemory
  // can't wrap.
  if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(f->bytes->size()))
    return -1;
  f->position = static_cast<std::size_t>(base + offset);
  return 0;
}

long TellMemory(void* file) {
  return static_cast<long>(static_cast<MemoryFile*>(file)->position);
}

// Decoded samples, one vector per channel in stream order; empty when the stream does not open.
std::vector<std::vector<float>> DecodeWithVorbisfile(const std::vector<unsigned char>& ogg) {
  MemoryFile file{&ogg};
  // The callbacks stand in the order read, seek, close, tell. Close is null because the vector
  // belongs to the caller.
  const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
    return {};
  std::vector<std::vector<float>> channels(static_cast<std::size_t>(ov_info(&vf, -1)->channels));
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long frames = ov_read_float(&vf, &pcm, 4096, &section);
    // Zero is the end and a negative value is an error or a gap. Either one stops the decode, so
    // damaged output shows up as too few samples in the test.
    if (frames <= 0)
      break;
    for (std::size_t ch = 0; ch < channels.size(); ++ch) {
      channels[ch].insert(channels[ch].end(), pcm[ch], pcm[ch] + frames);
    }
  }
  ov_clear(&vf);
  return channels;
}

// Energy of one frequency over a Hann-windowed stretch past the encoder's start-up.
double ToneEnergy(const std::vector<float>& samples, double frequency) {
  constexpr int kStart = 2048;
  constexpr int kLength = 16384;
  std::complex<double> sum;
  for (int n = 0; n < kLength; ++n) {
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (kLength - 1));
    const double phase = -2 * std::numbers::pi * frequency * n / kRate;
    // Multiplying by a rotating unit vector and summing is a single-bin Fourier transform: a tone
    // at `frequency` adds up in step, while others cancel out. The Hann window keeps distant tones
    // from leaking in.
    sum += samples[kStart + n] * window * std::polar(1.0, phase);
  }
  // This is the squared magnitude, so a ratio of 1000 between two results is 10 * log10(1000) = 30
  // dB.
  return std::norm(sum);
}

void PrintTo(const LayoutCase& layout, std::ostream* os) {
  *os << layout.name;
}

class ChannelOrder : public testing::TestWithParam<LayoutCase> {};

TEST_P(ChannelOrder, EachVorbisChannelCarriesItsSpeakersWaveChannel) {
  const LayoutCase& layout = GetParam();
  const int channels = static_cast<int>(layout.wave.size());

  const std::vector<std::vector<float>> decoded =
      DecodeWithVorbisfile(EncodeThroughReader(channels, MakeInput(layout.wave)));
  ASSERT_EQ(static_cast<int>(decoded.size()), channels);

  for (int v = 0; v < channels; ++v) {
    // This has to stop the test, since ToneEnergy indexes the samples without checking their
    // number.
    ASSERT_GE(decoded[v].size(), static_cast<std::size_t>(kFrames));
    std::vector<double> energies;
    for (Speaker speaker : layout.wave)
      energies.push_back(ToneEnergy(decoded[v], ToneOf(speaker)));
    const auto loudest = std::max_element(energies.begin(), energies.end());
    // The position of the loudest tone is an index into the WAVE order, which turns it back into a
    // speaker. Comparing names makes a failure print "FL" rather than a number.
    EXPECT_STREQ(NameOf(layout.wave[loudest - energies.begin()]), NameOf(layout.vorbis[v]))
        << "speaker carried by Vorbis channel " << v;
    // 30 dB clear of every other tone: one input channel each, nothing mixed in.
    for (auto e = energies.begin(); e != energies.end(); ++e) {
      if (e != loudest) {
        EXPECT_GT(*loudest, 1000.0 * *e) << "Vorbis channel " << v << " also carries "
                                         << NameOf(layout.wave[e - energies.begin()]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChannelOrder, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& testInfo) {
                           std::string name = testInfo.param.name;
                           // GoogleTest allows no dots in parameter names, so "5.1" becomes
                           // "Surround5_1".
                           std::replace(name.begin(), name.end(), '.', '_');
                           return "Surround" + name;
                         });

}  // namespace
