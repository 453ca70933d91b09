#include "inspection/riff_ogg_file.h"

#include <cstdio>

#include "inputs/input_error.h"
#include "inputs/wav_parser.h"

namespace player {

std::optional<RiffOggFile> ReadRiffOggFile(std::span<const std::uint8_t> bytes) {
  if (!IsRiffWaveHead(bytes.data(), bytes.size()))
    return std::nullopt;
  RiffOggFile file;
  file.layout = *ReadRiffLayout(bytes);
  const RiffChunk* format = file.layout.Find("fmt ");
  const RiffChunk* data = file.layout.Find("data");
  if (format == nullptr || format->availableSize < 16)
    throw InputError("damaged RIFF file: no format chunk");
  const std::uint8_t* fmt = bytes.data() + format->bodyOffset;
  file.formatTag = LittleEndian16(fmt);
  file.channels = LittleEndian16(fmt + 2);
  file.sampleRate = LittleEndian32(fmt + 4);
  file.averageBytesPerSecond = LittleEndian32(fmt + 8);
  file.blockAlign = LittleEndian16(fmt + 12);
  file.bitsPerSample = LittleEndian16(fmt + 14);
  if (file.formatTag != kOggVorbisFormatTag) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "0x%04X", file.formatTag);
    throw InputError(std::string("this WAV file holds no Ogg Vorbis stream (format tag ") + tag +
                     ")");
  }
  if (data == nullptr)
    throw InputError("damaged RIFF file: no data chunk");
  file.dataOffset = data->bodyOffset;
  file.dataDeclared = data->declaredSize;
  file.dataAvailable = data->availableSize;
  if (const RiffChunk* fact = file.layout.Find("fact");
      fact != nullptr && fact->availableSize >= 4) {
    file.factFrames = LittleEndian32(bytes.data() + fact->bodyOffset);
  }
  for (const RiffChunk& chunk : file.layout.chunks) {
    if (chunk.id != "LIST")
      continue;
    auto texts = ReadInfoTexts(bytes.subspan(chunk.bodyOffset, chunk.availableSize));
    file.infoTexts.insert(file.infoTexts.end(), texts.begin(), texts.end());
  }
  return file;
}

}  // namespace player
