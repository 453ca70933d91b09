#include <sndfile.h>

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/input_error.h"
#include "inputs/pcm_input.h"
#include "random_access_input.h"
#include "vorbis_header_check.h"
#include "vorbis_input.h"

namespace player {
namespace {

// The widths the encoder reads; everything else reaches it as 32-bit float.
enum class Width { U8, S16, S24, S32, F32 };

Width WidthFor(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return Width::U8;
    case SF_FORMAT_PCM_16:
      return Width::S16;
    case SF_FORMAT_PCM_24:
      return Width::S24;
    case SF_FORMAT_PCM_32:
      return Width::S32;
    default:
      return Width::F32;
  }
}

unsigned BytesOf(Width width) {
  switch (width) {
    case Width::U8:
      return 1;
    case Width::S16:
      return 2;
    case Width::S24:
      return 3;
    default:
      return 4;
  }
}

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

constexpr struct {
  int id;
  TagField field;
} kStringFields[] = {{SF_STR_TITLE, TagField::Title},
                     {SF_STR_ARTIST, TagField::Artist},
                     {SF_STR_ALBUM, TagField::Album},
                     {SF_STR_DATE, TagField::Date},
                     {SF_STR_TRACKNUMBER, TagField::TrackNumber},
                     {SF_STR_GENRE, TagField::Genre},
                     {SF_STR_COMMENT, TagField::Comment}};

// libsndfile's view of a RandomAccessInput. Seeking past what a pipe has sent takes it that far.
struct VirtualSource {
  std::unique_ptr<RandomAccessInput> input;
  std::uint64_t position = 0;
  std::string failure;  // why a read failed; libsndfile only sees the end of its input
};

// What a decoder reading a pipe in order may still go back over once it is open.
constexpr std::uint64_t kDecoderWindow = std::uint64_t{32} << 20;

// What a pipe answers for its length: more than any real input, so that no header check
// refuses a size. Readers that look near the end then take the pipe to its real end.
constexpr sf_count_t kUnknownLength = sf_count_t{1} << 50;

sf_count_t VirtualLength(void* data) {
  auto length = static_cast<VirtualSource*>(data)->input->Length();
  return length ? static_cast<sf_count_t>(*length) : kUnknownLength;
}

sf_count_t VirtualSeek(sf_count_t offset, int whence, void* data) {
  auto* source = static_cast<VirtualSource*>(data);
  sf_count_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<sf_count_t>(source->position);
  if (whence == SEEK_END)
    base = static_cast<sf_count_t>(source->input->LengthToEnd());
  if (base + offset < 0)
    return -1;
  source->position = static_cast<std::uint64_t>(base + offset);
  return base + offset;
}

sf_count_t VirtualRead(void* buffer, sf_count_t count, void* data) {
  auto* source = static_cast<VirtualSource*>(data);
  try {
    const std::size_t got =
        source->input->ReadAt(source->position, buffer, static_cast<std::size_t>(count));
    source->position += got;
    return static_cast<sf_count_t>(got);
  } catch (const std::exception& error) {
    // libsndfile cannot carry an exception; a failed read is the end of its input, and the
    // reason waits for the next Read to report.
    source->failure = error.what();
    return 0;
  }
}

sf_count_t VirtualTell(void* data) {
  return static_cast<sf_count_t>(static_cast<VirtualSource*>(data)->position);
}

bool IsLossy(int format) {
  const int type = format & SF_FORMAT_TYPEMASK;
  const int subtype = format & SF_FORMAT_SUBMASK;
  return type == SF_FORMAT_OGG || type == SF_FORMAT_MPEG || subtype == SF_FORMAT_VORBIS ||
         subtype == SF_FORMAT_OPUS || subtype == SF_FORMAT_MPEG_LAYER_I ||
         subtype == SF_FORMAT_MPEG_LAYER_II || subtype == SF_FORMAT_MPEG_LAYER_III;
}

class SndfileInput : public PcmInput {
 public:
  // `source` is what a virtual file reads from; `lengthKnown` false for a pipe, whose length in
  // the header may be a guess.
  SndfileInput(SNDFILE* file, const SF_INFO& info, std::unique_ptr<VirtualSource> source = nullptr,
               bool lengthKnown = true)
      : source_(std::move(source)),
        file_(file),
        info_(info),
        width_(WidthFor(info.format & SF_FORMAT_SUBMASK)),
        lengthKnown_(lengthKnown) {
    const unsigned bytes = BytesOf(width_);
    format_.formatTag = width_ == Width::F32 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    format_.channels = static_cast<std::uint16_t>(info.channels);
    format_.samplesPerSec = static_cast<std::uint32_t>(info.samplerate);
    format_.bitsPerSample = static_cast<std::uint16_t>(8 * bytes);
    format_.blockAlign = static_cast<std::uint16_t>(bytes * info.channels);
    format_.avgBytesPerSec = format_.blockAlign * format_.samplesPerSec;
    for (const auto& entry : kStringFields) {
      if (const char* text = sf_get_string(file, entry.id))
        tags_[entry.field] = text;
    }
  }

  const VSSWaveFormat& format() const override { return format_; }
  const TrackTags& tags() const override { return tags_; }

  std::optional<std::string> notice() const override {
    if (!IsLossy(info_.format))
      return std::nullopt;
    return std::string(
        "note: the input is lossy audio already; encoding it again loses more of the sound");
  }

  std::optional<std::uint64_t> totalBytes() const override {
    if (!lengthKnown_ || info_.frames <= 0 || info_.frames == SF_COUNT_MAX)
      return std::nullopt;
    return static_cast<std::uint64_t>(info_.frames) * format_.blockAlign;
  }

  std::size_t Read(void* buffer, std::size_t length) override {
    if (format_.blockAlign == 0)
      return 0;
    const sf_count_t frames = static_cast<sf_count_t>(length / format_.blockAlign);
    // No room for a frame: the conversion buffers may not even exist yet.
    if (frames == 0)
      return 0;
    const std::size_t samples = static_cast<std::size_t>(frames) * info_.channels;
    auto* out = static_cast<std::uint8_t*>(buffer);
    sf_count_t got = 0;
    switch (width_) {
      case Width::U8:
      case Width::S16: {
        shorts_.resize(samples);
        got = sf_readf_short(file_.get(), shorts_.data(), frames);
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) * info_.channels; ++i) {
          auto value = static_cast<std::uint16_t>(shorts_[i]);
          if (width_ == Width::U8) {
            // libsndfile scales 8-bit samples to the top byte; unsigned 8-bit is offset by 128.
            *out++ = static_cast<std::uint8_t>((value >> 8) ^ 0x80);
          } else {
            *out++ = static_cast<std::uint8_t>(value);
            *out++ = static_cast<std::uint8_t>(value >> 8);
          }
        }
        break;
      }
      case Width::S24:
      case Width::S32: {
        ints_.resize(samples);
        got = sf_readf_int(file_.get(), ints_.data(), frames);
        const int skip = width_ == Width::S24 ? 1 : 0;  // 24-bit samples sit in the top 3 bytes
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) * info_.channels; ++i) {
          auto value = static_cast<std::uint32_t>(ints_[i]);
          for (int b = skip; b < 4; ++b)
            *out++ = static_cast<std::uint8_t>(value >> (8 * b));
        }
        break;
      }
      case Width::F32: {
        floats_.resize(samples);
        got = sf_readf_float(file_.get(), floats_.data(), frames);
        std::memcpy(out, floats_.data(),
                    static_cast<std::size_t>(got) * info_.channels * sizeof(float));
        break;
      }
    }
    if (got < 0)
      got = 0;
    if (source_ && !source_->failure.empty())
      throw InputError(source_->failure);
    if (got < frames && sf_error(file_.get()) != SF_ERR_NO_ERROR) {
      throw InputError(std::string("cannot decode: ") + sf_strerror(file_.get()));
    }
    return static_cast<std::size_t>(got) * format_.blockAlign;
  }

  bool Rewind() override { return sf_seek(file_.get(), 0, SEEK_SET) == 0; }

 private:
  std::unique_ptr<VirtualSource> source_;  // outlives the file that reads it
  std::unique_ptr<SNDFILE, SndfileCloser> file_;
  SF_INFO info_;
  Width width_;
  // The record is packed: placed after a 4-byte member its fields stay aligned.
  VSSWaveFormat format_{};
  bool lengthKnown_;
  TrackTags tags_;
  std::vector<short> shorts_;
  std::vector<int> ints_;
  std::vector<float> floats_;
};

static_assert(sizeof(float) == 4 && std::endian::native == std::endian::little,
              "float samples are handed over as they lie in memory");

}  // namespace

const char* const kInputFormatsHelp =
    "WAV files (integer PCM of 8 to 32 bits, 32-bit float, extensible) are read\n"
    "directly, Ogg Vorbis with libvorbis, other formats (FLAC, AIFF, CAF, W64, Ogg,\n"
    "...) through libsndfile, from a file or from standard input. Of a pipe the\n"
    "decoder may go back over the last 32 MiB it read, kept in an unnamed file in\n"
    "$TMPDIR, never in memory; formats whose decoder looks at the end (AIFF, CAF, W64,\n"
    "Ogg other than Vorbis, WAV that needs decoding) are first read to their end into\n"
    "that file.\n"
    "A RIFF-wrapped Ogg Vorbis file (--riff output) is decoded like a plain one.\n";

std::unique_ptr<PcmInput> OpenDecodedInput(const std::string& path) {
  {
    auto bytes = std::make_unique<FileBytes>(File::OpenForReading(path));
    if (std::optional<std::string> problem = VorbisHeaderProblem(*bytes))
      throw InputError(*problem);
    // The tags of a named file are read from the file: texts taken here too would be a third copy
    // of the longest of them beside the two that reading holds for a moment.
    if (StartsVorbisStream(*bytes))
      return OpenVorbisInput(std::move(bytes), false);
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    throw InputError(std::string("cannot read this file: ") + sf_strerror(nullptr));
  return std::make_unique<SndfileInput>(file, info);
}

std::unique_ptr<PcmInput> OpenDecodedStream(std::unique_ptr<RandomAccessInput> input) {
  if (std::optional<std::string> problem = VorbisHeaderProblem(*input))
    throw InputError(*problem);
  if (StartsVorbisStream(*input)) {
    RandomAccessInput& read = *input;
    std::unique_ptr<PcmInput> decoded = OpenVorbisInput(std::move(input), true);
    read.KeepOnlyRecent(kDecoderWindow);
    return decoded;
  }
  const bool lengthKnown = input->Length().has_value();
  auto source = std::make_unique<VirtualSource>();
  source->input = std::move(input);
  SF_VIRTUAL_IO io{VirtualLength, VirtualSeek, VirtualRead, nullptr, VirtualTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, source.get());
  if (file == nullptr)
    throw InputError(std::string("cannot read this stream: ") + sf_strerror(nullptr));
  source->input->KeepOnlyRecent(kDecoderWindow);
  return std::make_unique<SndfileInput>(file, info, std::move(source), lengthKnown);
}

}  // namespace player
