#include "inputs/wav_parser.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "formats/input_error.h"
#include "formats/riff_chunks.h"

namespace player {
namespace {

constexpr std::uint32_t kOpenLength = 0xFFFFFFFF;
// Metadata larger than this is passed over rather than held in memory.
constexpr std::uint32_t kLargestListRead = 1u << 20;
constexpr std::uint32_t kLargestFormatRead = 256;
// The part that every WAVE subformat GUID shares; the first two bytes are the format tag.
constexpr std::uint8_t kSubformatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct InfoField {
  const char* id;
  TagField field;
};
// ITRK and IPRT both hold a track number; the first one found wins.
constexpr InfoField kInfoFields[] = {
    {"INAM", TagField::Title}, {"IART", TagField::Artist},      {"IPRD", TagField::Album},
    {"ICRD", TagField::Date},  {"ITRK", TagField::TrackNumber}, {"IPRT", TagField::TrackNumber},
    {"IGNR", TagField::Genre}, {"ICMT", TagField::Comment}};

std::string Quoted(const std::string& id) {
  return "'" + id + "'";
}

// Follows the byte position, which pipes cannot tell.
class ChunkReader {
 public:
  explicit ChunkReader(ByteInput& input) : input_(input) {}

  std::size_t Read(void* buffer, std::size_t length) {
    std::size_t got = input_.Read(buffer, length);
    position_ += got;
    return got;
  }
  bool ReadExact(void* buffer, std::size_t length) { return Read(buffer, length) == length; }
  bool SkipExact(std::uint64_t length) {
    std::uint64_t passed = input_.Skip(length);
    position_ += passed;
    return passed == length;
  }
  void SeekTo(std::uint64_t position) {
    input_.SeekTo(position);
    position_ = position;
  }
  std::uint64_t position() const { return position_; }

 private:
  ByteInput& input_;
  std::uint64_t position_ = 0;
};

VSSWaveFormat ParseFormat(std::span<const std::uint8_t> body, bool& needsDecoding) {
  if (body.size() < 16)
    throw InputError("damaged WAV file: the fmt chunk is too short");
  VSSWaveFormat format{};
  format.formatTag = LittleEndian16(body.data());
  format.channels = LittleEndian16(body.data() + 2);
  format.samplesPerSec = LittleEndian32(body.data() + 4);
  format.avgBytesPerSec = LittleEndian32(body.data() + 8);
  format.blockAlign = LittleEndian16(body.data() + 12);
  format.bitsPerSample = LittleEndian16(body.data() + 14);
  if (format.formatTag == kWaveFormatExtensible) {
    if (body.size() < 40 || LittleEndian16(body.data() + 16) < 22) {
      throw InputError("damaged WAV file: the extensible format is too short");
    }
    const std::uint8_t* guid = body.data() + 24;
    if (std::memcmp(guid + 2, kSubformatGuidTail, sizeof kSubformatGuidTail) != 0) {
      throw InputError("unsupported WAV file: its extensible subformat is not a WAVE format");
    }
    // The container width, not the valid-bits hint, is what the sample bytes are laid out in.
    format.formatTag = LittleEndian16(guid);
  }
  needsDecoding = !(format.formatTag == kWaveFormatPcm ||
                    (format.formatTag == kWaveFormatIeeeFloat && format.bitsPerSample == 32));
  if (!needsDecoding) {
    unsigned frameBytes = format.channels * ((format.bitsPerSample + 7u) / 8u);
    if (format.blockAlign != frameBytes) {
      throw InputError("damaged WAV file: block align " + std::to_string(format.blockAlign) +
                       " does not fit " + std::to_string(format.channels) + " channels of " +
                       std::to_string(format.bitsPerSample) + " bits");
    }
  }
  format.cbSize = 0;
  return format;
}

void TakeInfoTexts(std::span<const std::uint8_t> list, TrackTags& tags) {
  for (const auto& [id, text] : ReadInfoTexts(list)) {
    for (const InfoField& known : kInfoFields) {
      if (id == known.id && tags[known.field].empty())
        tags[known.field] = text;
    }
  }
}

void TakeInfoText(const std::string& id, std::string text, TrackTags& tags) {
  text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
  for (const InfoField& known : kInfoFields) {
    if (id == known.id && tags[known.field].empty())
      tags[known.field] = text;
  }
}

// A list too large to hold (a picture or a long text among the INFO texts) is read one text at a
// time, and only a text too large itself is passed over, since a pipe cannot come back to it.
// Answers the bytes of the body read; the caller passes over the rest.
std::uint64_t ReadLargeList(ChunkReader& reader, std::uint32_t size, TrackTags& tags) {
  const std::uint64_t start = reader.position();
  auto read = [&] { return reader.position() - start; };
  std::uint8_t head[8];
  if (size < 4 || !reader.ReadExact(head, 4) || std::memcmp(head, "INFO", 4) != 0)
    return read();
  while (size - read() >= 8 && reader.ReadExact(head, 8) && IsChunkId(head)) {
    const std::uint32_t length = LittleEndian32(head + 4);
    if (length > size - read())
      break;
    const std::uint64_t padded = std::min<std::uint64_t>(length + (length & 1), size - read());
    if (length <= kLargestListRead) {
      std::string text(length, '\0');
      if (!reader.ReadExact(text.data(), length) || !reader.SkipExact(padded - length))
        break;
      TakeInfoText(std::string(reinterpret_cast<const char*>(head), 4), std::move(text), tags);
    } else if (!reader.SkipExact(padded)) {
      break;
    }
  }
  return read();
}

// Answers the bytes of the LIST chunk's body it read for the tags.
std::uint64_t ReadList(ChunkReader& reader, std::uint32_t size, TrackTags& tags) {
  if (size > kLargestListRead)
    return ReadLargeList(reader, size, tags);
  std::vector<std::uint8_t> body(size);
  if (!reader.ReadExact(body.data(), size)) {
    throw InputError("damaged WAV file: the LIST chunk runs past the end of the input");
  }
  TakeInfoTexts(body, tags);
  return size;
}

// INFO texts often follow the samples; on a file they can be fetched without reading the
// samples. What lies there is extra, so damage there is not worth refusing the file for.
void ReadTrailingTags(ChunkReader& reader, std::uint64_t from, TrackTags& tags) {
  try {
    reader.SeekTo(from);
    std::uint8_t head[8];
    while (reader.ReadExact(head, 8) && IsChunkId(head)) {
      std::uint32_t size = LittleEndian32(head + 4);
      std::uint64_t next = reader.position() + size + (size & 1);
      if (std::memcmp(head, "LIST", 4) == 0)
        ReadList(reader, size, tags);
      reader.SeekTo(next);
    }
  } catch (const std::exception&) {
  }
}

}  // namespace

WavLayout ParseWavHeader(ByteInput& input) {
  ChunkReader reader(input);
  std::uint8_t head[12];
  if (!reader.ReadExact(head, 12) || !IsRiffWaveHead(head, 12)) {
    if (std::memcmp(head, "RIFF", 4) == 0)
      throw InputError("not a WAVE file (a RIFF file of another form)");
    throw InputError("not a WAV file");
  }
  const std::uint32_t riffSize = LittleEndian32(head + 4);
  const std::optional<std::uint64_t> inputSize = input.Size();
  WavLayout layout;
  bool haveFormat = false;
  while (true) {
    const std::uint64_t chunkStart = reader.position();
    std::uint8_t chunk[8];
    std::size_t got = reader.Read(chunk, 8);
    if (got == 0)
      break;
    if (got < 8)
      throw InputError("damaged WAV file: it ends inside a chunk header");
    if (!IsChunkId(chunk)) {
      throw InputError("damaged WAV file: no chunk header at byte " + std::to_string(chunkStart));
    }
    const std::string id(reinterpret_cast<const char*>(chunk), 4);
    const std::uint32_t size = LittleEndian32(chunk + 4);
    const std::uint64_t body = chunkStart + 8;
    const bool runsPast = inputSize && body + size > *inputSize;

    if (id == "data") {
      if (!haveFormat)
        throw InputError("damaged WAV file: the sample data comes before the format");
      layout.dataOffset = body;
      const bool open =
          size == kOpenLength || (size == 0 && (riffSize == 0 || riffSize == kOpenLength));
      if (open) {
        if (inputSize)
          layout.dataBytes = *inputSize - body;
      } else {
        // The samples that are there are still music; the reader warns at their end.
        layout.dataBytes = runsPast ? *inputSize - body : size;
        if (runsPast)
          layout.declaredDataBytes = size;
      }
      if (layout.dataBytes && layout.format.blockAlign > 0 && !layout.needsDecoding) {
        *layout.dataBytes -= *layout.dataBytes % layout.format.blockAlign;
      }
      if (!open && input.CanSeek()) {
        ReadTrailingTags(reader, body + size + (size & 1), layout.tags);
        reader.SeekTo(body);
      }
      return layout;
    }
    if (runsPast) {
      throw InputError("damaged WAV file: the " + Quoted(id) + " chunk at byte " +
                       std::to_string(chunkStart) + " runs past the end of the file");
    }
    std::uint64_t consumed = 0;
    if (id == "fmt ") {
      std::vector<std::uint8_t> fmt(std::min(size, kLargestFormatRead));
      if (!reader.ReadExact(fmt.data(), fmt.size())) {
        throw InputError("damaged WAV file: the fmt chunk runs past the end of the input");
      }
      layout.format = ParseFormat(fmt, layout.needsDecoding);
      haveFormat = true;
      consumed = fmt.size();
    } else if (id == "LIST") {
      consumed = ReadList(reader, size, layout.tags);
    }
    if (!reader.SkipExact(size - consumed + (size & 1)) && reader.position() < body + size) {
      throw InputError("damaged WAV file: the " + Quoted(id) +
                       " chunk runs past the end of the input");
    }
  }
  throw InputError(haveFormat ? "damaged WAV file: it has no data chunk"
                              : "damaged WAV file: it has no fmt chunk");
}

}  // namespace player
