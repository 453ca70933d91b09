#include "inputs/wav_parser.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "formats/input_error.h"
#include "formats/riff_chunks.h"
#include "formats/riff_walker.h"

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

VSSWaveFormat ParseFormat(std::span<const std::uint8_t> body, bool& needsDecoding) {
  const std::optional<VSSWaveFormat> fields = DecodeFormatChunk(body);
  if (!fields)
    throw InputError("damaged WAV file: the fmt chunk is too short");
  VSSWaveFormat format = *fields;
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
std::uint64_t ReadLargeList(RiffWalker& walker, std::uint32_t size, TrackTags& tags) {
  const std::uint64_t start = walker.position();
  auto read = [&] { return walker.position() - start; };
  std::uint8_t type[4];
  if (size < 4 || !walker.ReadExact(type, 4) || std::memcmp(type, "INFO", 4) != 0)
    return read();
  ChunkHeader text;
  while (size - read() >= 8 && walker.Next(text) == ChunkStep::Chunk) {
    const std::uint32_t length = text.size;
    if (length > size - read())
      break;
    const std::uint64_t padded = std::min<std::uint64_t>(text.padded(), size - read());
    if (length <= kLargestListRead) {
      std::string bytes(length, '\0');
      if (!walker.ReadExact(bytes.data(), length) || !walker.SkipExact(padded - length))
        break;
      TakeInfoText(text.id, std::move(bytes), tags);
    } else if (!walker.SkipExact(padded)) {
      break;
    }
  }
  return read();
}

// Answers the bytes of the LIST chunk's body it read for the tags.
std::uint64_t ReadList(RiffWalker& walker, std::uint32_t size, TrackTags& tags) {
  if (size > kLargestListRead)
    return ReadLargeList(walker, size, tags);
  std::vector<std::uint8_t> body(size);
  if (!walker.ReadExact(body.data(), size)) {
    throw InputError("damaged WAV file: the LIST chunk runs past the end of the input");
  }
  TakeInfoTexts(body, tags);
  return size;
}

// INFO texts often follow the samples; on a file they can be fetched without reading the
// samples. What lies there is extra, so damage there is not worth refusing the file for.
void ReadTrailingTags(RiffWalker& walker, std::uint64_t from, TrackTags& tags) {
  try {
    walker.SeekTo(from);
    ChunkHeader chunk;
    while (walker.Next(chunk) == ChunkStep::Chunk) {
      if (chunk.id == "LIST")
        ReadList(walker, chunk.size, tags);
      walker.SeekTo(chunk.body() + chunk.padded());
    }
  } catch (const std::exception&) {
  }
}

// Answers the size the RIFF head declares.
std::uint32_t ReadWaveHead(RiffWalker& walker) {
  std::uint8_t head[12];
  if (!walker.ReadExact(head, 12) || !IsRiffWaveHead(head, 12)) {
    if (std::memcmp(head, "RIFF", 4) == 0)
      throw InputError("not a WAVE file (a RIFF file of another form)");
    throw InputError("not a WAV file");
  }
  return LittleEndian32(head + 4);
}

// False at the end of the input; throws when the input ends inside a header or holds none.
bool NextChunk(RiffWalker& walker, ChunkHeader& chunk) {
  switch (walker.Next(chunk)) {
    case ChunkStep::Chunk:
      return true;
    case ChunkStep::End:
      return false;
    case ChunkStep::CutShort:
      throw InputError("damaged WAV file: it ends inside a chunk header");
    case ChunkStep::NoChunk:
      break;
  }
  throw InputError("damaged WAV file: no chunk header at byte " + std::to_string(chunk.start));
}

// Where the samples are and how many bytes of them; then, when the file can seek, the INFO texts
// after them, and back to the first sample.
void TakeData(RiffWalker& walker, const ChunkHeader& chunk, std::uint32_t riffSize,
              WavLayout& layout) {
  const std::optional<std::uint64_t> inputSize = walker.input().Size();
  const std::uint32_t size = chunk.size;
  const std::uint64_t body = chunk.body();
  const bool runsPast = inputSize && body + size > *inputSize;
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
  if (!open && walker.input().CanSeek()) {
    ReadTrailingTags(walker, body + chunk.padded(), layout.tags);
    walker.SeekTo(body);
  }
}

// A chunk before the samples: the format and the INFO texts are read, the rest passed over.
// Answers whether it was the format.
bool TakeChunkBeforeData(RiffWalker& walker, const ChunkHeader& chunk, WavLayout& layout) {
  const std::uint32_t size = chunk.size;
  std::uint64_t consumed = 0;
  const bool format = chunk.id == "fmt ";
  if (format) {
    std::vector<std::uint8_t> fmt(std::min(size, kLargestFormatRead));
    if (!walker.ReadExact(fmt.data(), fmt.size())) {
      throw InputError("damaged WAV file: the fmt chunk runs past the end of the input");
    }
    layout.format = ParseFormat(fmt, layout.needsDecoding);
    consumed = fmt.size();
  } else if (chunk.id == "LIST") {
    consumed = ReadList(walker, size, layout.tags);
  }
  if (!walker.SkipExact(chunk.padded() - consumed) && walker.position() < chunk.body() + size) {
    throw InputError("damaged WAV file: the " + Quoted(chunk.id) +
                     " chunk runs past the end of the input");
  }
  return format;
}

}  // namespace

WavLayout ParseWavHeader(ByteInput& input) {
  RiffWalker walker(input);
  const std::uint32_t riffSize = ReadWaveHead(walker);
  const std::optional<std::uint64_t> inputSize = input.Size();
  WavLayout layout;
  bool haveFormat = false;
  ChunkHeader chunk;
  while (NextChunk(walker, chunk)) {
    if (chunk.id == "data") {
      if (!haveFormat)
        throw InputError("damaged WAV file: the sample data comes before the format");
      TakeData(walker, chunk, riffSize, layout);
      return layout;
    }
    if (inputSize && chunk.body() + chunk.size > *inputSize) {
      throw InputError("damaged WAV file: the " + Quoted(chunk.id) + " chunk at byte " +
                       std::to_string(chunk.start) + " runs past the end of the file");
    }
    haveFormat = TakeChunkBeforeData(walker, chunk, layout) || haveFormat;
  }
  throw InputError(haveFormat ? "damaged WAV file: it has no data chunk"
                              : "damaged WAV file: it has no fmt chunk");
}

}  // namespace player
