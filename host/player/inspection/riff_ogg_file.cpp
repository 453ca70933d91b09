#include "inspection/riff_ogg_file.h"

#include <cstdio>

#include "formats/input_error.h"
#include "formats/riff_chunks.h"
#include "inputs/wav_parser.h"

namespace player {

void RequireOggVorbisFormat(const RiffChunk* format, std::span<const std::uint8_t> body) {
  if (format == nullptr || format->availableSize < 16 || body.size() < 16)
    throw InputError("damaged RIFF file: no format chunk");
  const std::uint16_t formatTag = LittleEndian16(body.data());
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
  RequireOggVorbisFormat(format, fmt);
  file.formatTag = LittleEndian16(fmt.data());
  file.channels = LittleEndian16(fmt.data() + 2);
  file.sampleRate = LittleEndian32(fmt.data() + 4);
  file.averageBytesPerSecond = LittleEndian32(fmt.data() + 8);
  file.blockAlign = LittleEndian16(fmt.data() + 12);
  file.bitsPerSample = LittleEndian16(fmt.data() + 14);
  if (data == nullptr)
    throw InputError("damaged RIFF file: no data chunk");
  file.dataOffset = data->bodyOffset;
  file.dataDeclared = data->declaredSize;
  file.dataAvailable = data->availableSize;
  if (const RiffChunk* fact = file.layout.Find("fact"); fact != nullptr) {
    const std::span<const std::uint8_t> body = bodyOf(*fact);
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
  return DescribeRiffOggFile(*ReadRiffLayout(bytes), [bytes](const RiffChunk& chunk) {
    return bytes.subspan(chunk.bodyOffset, chunk.availableSize);
  });
}

}  // namespace player
