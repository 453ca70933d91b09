#include "vorbis_input.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/input_error.h"
#include "formats/ogg_packet_reader.h"
#include "system_library.h"

namespace player {
namespace {

constexpr std::size_t kPageHeadSize = 27;
// How far from the end the last page of the stream is looked for, to tell its length; a
// chained stream after it longer than this leaves the length unknown.
constexpr std::uint64_t kTailSearched = std::uint64_t{1} << 20;

constexpr struct {
  std::string_view name;  // as libsndfile asks libvorbis for them
  TagField field;
} kTextFields[] = {{"Title", TagField::Title},
                   {"Artist", TagField::Artist},
                   {"Album", TagField::Album},
                   {"Date", TagField::Date},
                   {"Tracknumber", TagField::TrackNumber},
                   {"Genre", TagField::Genre},
                   {"Comment", TagField::Comment}};

std::uint32_t Load32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The samples are the ones libsndfile decoded before, with the system's libvorbis, which it
// loads. The tuned copy the encoder links is built with other flags, and its sums differ in the
// last bits, so the decoding calls go to the system's copy, opened beside libsndfile's.
constexpr char kVorbisLibrary[] = "libvorbis.so.0";

struct VorbisCalls {
  decltype(&vorbis_info_init) infoInit = nullptr;
  decltype(&vorbis_info_clear) infoClear = nullptr;
  decltype(&vorbis_comment_init) commentInit = nullptr;
  decltype(&vorbis_comment_clear) commentClear = nullptr;
  decltype(&vorbis_synthesis_headerin) headerIn = nullptr;
  decltype(&vorbis_synthesis_init) synthesisInit = nullptr;
  decltype(&vorbis_block_init) blockInit = nullptr;
  decltype(&vorbis_block_clear) blockClear = nullptr;
  decltype(&vorbis_dsp_clear) dspClear = nullptr;
  decltype(&vorbis_synthesis) synthesis = nullptr;
  decltype(&vorbis_synthesis_blockin) blockIn = nullptr;
  decltype(&vorbis_synthesis_pcmout) pcmOut = nullptr;
  decltype(&vorbis_synthesis_read) read = nullptr;
  decltype(&vorbis_synthesis_restart) restart = nullptr;
};

VorbisCalls OpenVorbis() {
  const SystemLibrary library(kVorbisLibrary, "decode Ogg Vorbis");
  VorbisCalls calls;
  library.Find("vorbis_info_init", calls.infoInit);
  library.Find("vorbis_info_clear", calls.infoClear);
  library.Find("vorbis_comment_init", calls.commentInit);
  library.Find("vorbis_comment_clear", calls.commentClear);
  library.Find("vorbis_synthesis_headerin", calls.headerIn);
  library.Find("vorbis_synthesis_init", calls.synthesisInit);
  library.Find("vorbis_block_init", calls.blockInit);
  library.Find("vorbis_block_clear", calls.blockClear);
  library.Find("vorbis_dsp_clear", calls.dspClear);
  library.Find("vorbis_synthesis", calls.synthesis);
  library.Find("vorbis_synthesis_blockin", calls.blockIn);
  library.Find("vorbis_synthesis_pcmout", calls.pcmOut);
  library.Find("vorbis_synthesis_read", calls.read);
  library.Find("vorbis_synthesis_restart", calls.restart);
  return calls;
}

// Set once, by the first Ogg Vorbis input; a failed opening is tried again by the next.
const VorbisCalls& Vorbis() {
  static const VorbisCalls calls = OpenVorbis();
  return calls;
}

ogg_packet RawPacket(const OggPacket& packet) {
  ogg_packet raw{};
  raw.packet = const_cast<unsigned char*>(packet.bytes.data());
  raw.bytes = static_cast<long>(packet.bytes.size());
  raw.b_o_s = packet.beginsStream ? 1 : 0;
  raw.e_o_s = packet.endsStream ? 1 : 0;
  raw.granulepos = packet.granulePosition;
  raw.packetno = static_cast<ogg_int64_t>(packet.number);
  return raw;
}

// The texts libsndfile took from the comment header, as libvorbis answers for each name: the
// value of the first comment of that name in any case, up to a NUL byte. Read where the packet
// lies, so no copy of the header (a cover picture in it) is made.
TrackTags TextsOfComments(std::span<const std::uint8_t> packet) {
  TrackTags tags;
  std::array<bool, std::size(kTextFields)> found{};
  std::size_t at = 7;
  const auto take32 = [&](std::uint32_t& value) {
    if (packet.size() - at < 4)
      return false;
    value = Load32(packet.data() + at);
    at += 4;
    return true;
  };
  std::uint32_t length = 0;
  std::uint32_t count = 0;
  if (packet.size() < at || !take32(length) || packet.size() - at < length)
    return tags;
  at += length;
  if (!take32(count))
    return tags;
  for (std::uint32_t i = 0; i < count && take32(length) && packet.size() - at >= length; ++i) {
    const std::string_view comment(reinterpret_cast<const char*>(packet.data() + at), length);
    at += length;
    for (std::size_t k = 0; k < std::size(kTextFields); ++k) {
      const std::string_view name = kTextFields[k].name;
      if (found[k] || comment.size() <= name.size() || comment[name.size()] != '=' ||
          !std::equal(name.begin(), name.end(), comment.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) ==
                   std::toupper(static_cast<unsigned char>(b));
          }))
        continue;
      found[k] = true;
      const std::string_view value = comment.substr(name.size() + 1);
      tags[kTextFields[k].field] = std::string(value.substr(0, value.find('\0')));
    }
  }
  return tags;
}

// What libvorbis is given in place of the comment header: no vendor, no comments. It keeps a copy
// of what it is given, and the decoder needs none of it.
constexpr std::uint8_t kEmptyComments[] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0,
                                           0, 0,   0,   0,   0,   0,   0,   1};

// The granule position of the last whole page of stream `serial` near the end of the input: the
// frames in the stream. Nothing when none is found there.
std::optional<std::uint64_t> LastGranule(RandomAccessInput& input, std::uint64_t length,
                                         std::uint32_t serial) {
  const std::uint64_t start = length > kTailSearched ? length - kTailSearched : 0;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(length - start));
  tail.resize(input.ReadAt(start, tail.data(), tail.size()));
  std::vector<std::uint8_t> page;
  for (std::size_t at = tail.size() >= kPageHeadSize ? tail.size() - kPageHeadSize + 1 : 0;
       at-- > 0;) {
    const std::uint8_t* head = tail.data() + at;
    if (std::memcmp(head, "OggS", 4) != 0 || head[4] != 0 || Load32(head + 14) != serial)
      continue;
    const std::size_t headSize = kPageHeadSize + head[26];
    if (tail.size() - at < headSize)
      continue;
    std::size_t size = headSize;
    for (std::size_t i = kPageHeadSize; i < headSize; ++i)
      size += head[i];
    if (tail.size() - at < size)
      continue;
    // Bytes of audio data may spell "OggS" too; only a page whose checksum holds is one.
    page.assign(head, head + size);
    std::memset(page.data() + 22, 0, 4);
    ogg_page view{page.data(), static_cast<long>(headSize), page.data() + headSize,
                  static_cast<long>(size - headSize)};
    ogg_page_checksum_set(&view);
    if (std::memcmp(page.data() + 22, head + 22, 4) != 0)
      continue;
    const auto granule =
        static_cast<std::int64_t>(Load32(head + 6) | std::uint64_t{Load32(head + 10)} << 32);
    if (granule >= 0)
      return static_cast<std::uint64_t>(granule);
  }
  return std::nullopt;
}

// libvorbis's decoder, from the set-up header on.
class VorbisDecoder {
 public:
  explicit VorbisDecoder(vorbis_info& info) {
    if (calls_.synthesisInit(&dsp_, &info) != 0)
      throw InputError("damaged Ogg Vorbis file: libvorbis cannot decode its setup header");
    calls_.blockInit(&dsp_, &block_);
  }
  ~VorbisDecoder() {
    calls_.blockClear(&block_);
    calls_.dspClear(&dsp_);
  }
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  void Decode(const OggPacket& packet) {
    // After a gap the block before is not the one this overlaps; libsndfile starts afresh.
    if (packet.afterHole)
      calls_.restart(&dsp_);
    ogg_packet raw = RawPacket(packet);
    if (calls_.synthesis(&block_, &raw) == 0)
      calls_.blockIn(&dsp_, &block_);
  }
  // Frames decoded and not yet taken, `pcm` pointing at each channel's.
  int Ready(float**& pcm) { return calls_.pcmOut(&dsp_, &pcm); }
  void Took(int frames) { calls_.read(&dsp_, frames); }

 private:
  const VorbisCalls& calls_ = Vorbis();
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};
};

// libvorbis's records of the stream's headers, which its decoder is set up from.
struct VorbisHeaders {
  VorbisHeaders() {
    calls.infoInit(&info);
    calls.commentInit(&comment);
  }
  ~VorbisHeaders() {
    calls.commentClear(&comment);
    calls.infoClear(&info);
  }
  VorbisHeaders(const VorbisHeaders&) = delete;
  VorbisHeaders& operator=(const VorbisHeaders&) = delete;

  const VorbisCalls& calls = Vorbis();
  vorbis_info info{};
  vorbis_comment comment{};
};

class VorbisInput final : public PcmInput {
 public:
  VorbisInput(std::unique_ptr<RandomAccessInput> input, bool texts) : input_(std::move(input)) {
    serial_ = SerialAtStart();
    Start(texts);
    format_.formatTag = kWaveFormatIeeeFloat;
    format_.channels = static_cast<std::uint16_t>(headers_->info.channels);
    format_.samplesPerSec = static_cast<std::uint32_t>(headers_->info.rate);
    format_.bitsPerSample = 32;
    format_.blockAlign = static_cast<std::uint16_t>(4 * headers_->info.channels);
    format_.avgBytesPerSec = format_.blockAlign * format_.samplesPerSec;
    if (std::optional<std::uint64_t> length = input_->Length())
      frames_ = LastGranule(*input_, *length, serial_);
  }

  const VSSWaveFormat& format() const override { return format_; }
  const TrackTags& tags() const override { return tags_; }
  std::optional<std::string> notice() const override {
    return std::string(
        "note: the input is lossy audio already; encoding it again loses more of the sound");
  }
  std::optional<std::uint64_t> totalBytes() const override {
    if (!frames_)
      return std::nullopt;
    return *frames_ * format_.blockAlign;
  }

  std::size_t Read(void* buffer, std::size_t length) override {
    const std::size_t wanted = format_.blockAlign == 0 ? 0 : length / format_.blockAlign;
    auto* out = static_cast<float*>(buffer);
    std::size_t got = 0;
    const OggPacketReader::Source source = [this](std::uint8_t* bytes, std::size_t count) {
      return input_->ReadAt(reader_->fed(), bytes, count);
    };
    while (got < wanted) {
      float** pcm = nullptr;
      const int ready = decoder_->Ready(pcm);
      if (ready > 0) {
        const int take = static_cast<int>(std::min<std::size_t>(ready, wanted - got));
        for (int i = 0; i < take; ++i) {
          for (int channel = 0; channel < format_.channels; ++channel)
            *out++ = pcm[channel][i];
        }
        decoder_->Took(take);
        got += static_cast<std::size_t>(take);
        started_ = true;
        continue;
      }
      if (ended_)
        break;
      // A stream cut short ends where its pages do, as the decoding library ends it.
      const std::optional<OggPacket> packet =
          reader_->NextFrom(source, std::numeric_limits<std::uint64_t>::max());
      if (!packet) {
        ended_ = true;
        break;
      }
      decoder_->Decode(*packet);
      started_ = true;
      ended_ = packet->endsStream;
    }
    return got * format_.blockAlign;
  }

  bool Rewind() override {
    if (!started_)
      return true;
    try {
      Start(false);
      return true;
    } catch (const InputError&) {
      return false;  // a pipe, whose start is gone
    }
  }

 private:
  // Reads the three headers from the start, the texts too when asked, and sets the decoder up
  // after them; when that fails, the decoder stays as it was.
  void Start(bool texts) {
    auto headers = std::make_unique<VorbisHeaders>();
    auto reader = std::make_unique<OggPacketReader>();
    OggPacketReader& read = *reader;
    const OggPacketReader::Source source = [this, &read](std::uint8_t* bytes, std::size_t count) {
      return input_->ReadAt(read.fed(), bytes, count);
    };
    for (int header = 0; header < 3; ++header) {
      const std::optional<OggPacket> packet =
          read.NextFrom(source, std::numeric_limits<std::uint64_t>::max());
      if (!packet)
        throw InputError("damaged Ogg Vorbis file: its headers are cut short");
      ogg_packet raw = RawPacket(*packet);
      if (header == 1) {
        if (texts)
          tags_ = TextsOfComments(packet->bytes);
        raw.packet = const_cast<unsigned char*>(kEmptyComments);
        raw.bytes = sizeof kEmptyComments;
      }
      if (packet->afterHole ||
          headers->calls.headerIn(&headers->info, &headers->comment, &raw) != 0)
        throw InputError("damaged Ogg Vorbis file: its headers are damaged");
    }
    // What libogg kept of the comment header goes now. libsndfile starts the audio on the page
    // after the headers, and so does this: audio packets that share the last header page are
    // dropped.
    read.SkipToNextPage();
    auto decoder = std::make_unique<VorbisDecoder>(headers->info);
    decoder_.reset();
    headers_ = std::move(headers);
    reader_ = std::move(reader);
    decoder_ = std::move(decoder);
    started_ = false;
    ended_ = false;
  }

  std::uint32_t SerialAtStart() {
    std::uint8_t head[kPageHeadSize];
    if (input_->ReadAt(0, head, sizeof head) != sizeof head)
      return 0;
    return Load32(head + 14);
  }

  std::unique_ptr<RandomAccessInput> input_;
  std::unique_ptr<VorbisHeaders> headers_;
  std::unique_ptr<OggPacketReader> reader_;
  std::unique_ptr<VorbisDecoder> decoder_;  // declared after the headers it was set up from
  // The record is packed: placed after a 4-byte member its fields stay aligned.
  std::uint32_t serial_ = 0;
  VSSWaveFormat format_{};
  TrackTags tags_;
  std::optional<std::uint64_t> frames_;
  bool started_ = false;
  bool ended_ = false;
};

static_assert(sizeof(float) == 4 && std::endian::native == std::endian::little,
              "float samples are handed over as they lie in memory");

}  // namespace

std::unique_ptr<PcmInput> OpenVorbisInput(std::unique_ptr<RandomAccessInput> input, bool texts) {
  return std::make_unique<VorbisInput>(std::move(input), texts);
}

}  // namespace player
