/*
 * Recognises a WAV file that carries Ogg Vorbis and gathers its header fields, its info texts and
 * the place of its data chunk. The whole-file reader and a caller that walks the chunks itself
 * both end in DescribeRiffOggFile, which asks bodyOf for the chunk contents.
 * RequireOggVorbisFormat stands apart so that a walker can refuse the format before it reads any
 * samples.
 */
#include "inspection/riff_ogg_file.h"

#include <cstdio>

#include "formats/input_error.h"
#include "formats/riff_chunks.h"

namespace player {

void RequireOggVorbisFormat(const RiffChunk* format, std::span<const std::uint8_t> body) {
  const std::optional<VSSWaveFormat> fields =
      format != nullptr && format->availableSize >= 16 ? DecodeFormatChunk(body) : std::nullopt;
  if (!fields)
    throw InputError("damaged RIFF file: no format chunk");
  const std::uint16_t formatTag = fields->formatTag;
  if (formatTag != kOggVorbisFormatTag) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "0x%04X", formatTag);
    throw InputError(std::string("this WAV file holds no Ogg Vorbis stream (format tag ") + tag +
                     ")");
  }
}

RiffOggFile DescribeRiffOggFile(RiffLayout layout, const RiffChunkBody& bodyOf) {
  RiffOggFile file;
  file.layout = std::move(layout);
  const RiffChunk* format = file.layout.Find("fmt ");
  const RiffChunk* data = file.layout.Find("data");
  const std::span<const std::uint8_t> fmt =
      format != nullptr ? bodyOf(*format) : std::span<const std::uint8_t>();
  // This has to come first: it throws unless DecodeFormatChunk yields a value for fmt, and the
  // next line dereferences that value unchecked.
  RequireOggVorbisFormat(format, fmt);
  const VSSWaveFormat fields = *DecodeFormatChunk(fmt);
  file.formatTag = fields.formatTag;
  file.channels = fields.channels;
  file.sampleRate = fields.samplesPerSec;
  file.averageBytesPerSecond = fields.avgBytesPerSec;
  file.blockAlign = fields.blockAlign;
  file.bitsPerSample = fields.bitsPerSample;
  if (data == nullptr)
    throw InputError("damaged RIFF file: no data chunk");
  file.dataOffset = data->bodyOffset;
  file.dataDeclared = data->declaredSize;
  file.dataAvailable = data->availableSize;
  if (const RiffChunk* fact = file.layout.Find("fact"); fact != nullptr) {
    const std::span<const std::uint8_t> body = bodyOf(*fact);
    // Both sizes are checked, since bodyOf may hand back less than the chunk holds, even an empty
    // span.
    if (fact->availableSize >= 4 && body.size() >= 4)
      file.factFrames = LittleEndian32(body.data());
  }
  for (const RiffChunk& chunk : file.layout.chunks) {
    if (chunk.id != "LIST")
      continue;
    auto texts = ReadInfoTexts(bodyOf(chunk));
    file.infoTexts.insert(file.infoTexts.end(), texts.begin(), texts.end());
  }
  return file;
}

std::optional<RiffOggFile> ReadRiffOggFile(std::span<const std::uint8_t> bytes) {
  if (!IsRiffWaveHead(bytes.data(), bytes.size()))
    return std::nullopt;
  // The layout is dereferenced unchecked, so ReadRiffLayout must succeed for input that passes
  // IsRiffWaveHead. The body is bounded by availableSize, as a cut file holds less than
  // declaredSize says.
  return DescribeRiffOggFile(*ReadRiffLayout(bytes), [bytes](const RiffChunk& chunk) {
    return bytes.subspan(chunk.bodyOffset, chunk.availableSize);
  });
}

}  // namespace player
