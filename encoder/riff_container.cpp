/*
 * Wraps an Ogg Vorbis stream in a RIFF WAVE file whose sizes are known only once the audio is
 * written. WriteRiffPlaceholder has to run before the first Ogg byte, because it reserves the
 * front of the stream. FinishRiffContainer then measures the data from the stream position,
 * appends the texts and overwrites the reserved bytes with the real header.
 */
#include "riff_container.h"

#include <array>
#include <string_view>

#include "track_texts.h"
#include "vss/fourcc.h"

namespace rorovidu {
namespace {

constexpr std::uint16_t kOggVorbisFormatTag = 0x674F;
// The 18 bytes from formatTag through extraSize plus the 8 of the two stamps; the chunk's body
// starts at byte 20 and so ends at 46, where factId sits.
constexpr std::uint32_t kFormatChunkSize = 26;
constexpr std::uint16_t kDeclaredBitsPerSample = 16;
constexpr std::uint16_t kFormatExtraSize = 8;
constexpr std::uint32_t kExtraStamp1 = 0x20010620;
constexpr std::uint32_t kExtraStamp2 = 0x20010615;
constexpr std::uint32_t kFactChunkSize = 4;

struct InfoSubChunk {
  VssULong id;
  std::uint32_t VSSTrackInfo::*offset;
};

// The title fills both the subject and the name, so a reader that knows only one finds it.
constexpr std::array<InfoSubChunk, 8> kInfoSubChunks{{
    {MakeFourCC("ICRD"), &VSSTrackInfo::DateOffset},
    {MakeFourCC("IPRD"), &VSSTrackInfo::AlbumOffset},
    {MakeFourCC("ISBJ"), &VSSTrackInfo::TitleOffset},
    {MakeFourCC("INAM"), &VSSTrackInfo::TitleOffset},
    {MakeFourCC("ITRK"), &VSSTrackInfo::TrackNumberOffset},
    {MakeFourCC("IGNR"), &VSSTrackInfo::GenreOffset},
    {MakeFourCC("ICMT"), &VSSTrackInfo::CommentOffset},
    {MakeFourCC("IART"), &VSSTrackInfo::ArtistOffset},
}};

constexpr std::uint8_t kPadByte = 0;

void WriteBytes(VSSStream* stream, const void* data, VssULong length) {
  VssULong written = 0;
  stream->Write(data, length, &written);
}

void WriteLe32(VSSStream* stream, std::uint32_t value) {
  Le32 field;
  field.Store(value);
  WriteBytes(stream, field.bytes, sizeof(field.bytes));
}

// A text's stored length counts its NUL; an empty text has none and gets no sub-chunk.
std::uint32_t StoredLength(std::string_view text) {
  return text.empty() ? 0 : static_cast<std::uint32_t>(text.size() + 1);
}

// Takes two passes because the LIST size stands in front of the sub-chunks: the first adds up the
// sizes, the second writes. The views point into info, which must stay unchanged between them.
void AppendInfoList(VSSStream* stream, const VSSTrackInfo* info) {
  std::array<std::string_view, kInfoSubChunks.size()> texts;
  // Starts at 4 for the INFO id. With only the title "Ab", 3 bytes are stored, so ISBJ and INAM
  // add 8 + 3 + 1 = 12 each and the size becomes 28.
  std::uint32_t listSize = 4;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = TrackText(info, info->*kInfoSubChunks[i].offset);
    const std::uint32_t stored = StoredLength(texts[i]);
    if (stored != 0)
      listSize += 8 + stored + (stored & 1);
  }
  if (listSize == 4)
    return;

  stream->Seek(0, kSeekEnd, 0);
  WriteLe32(stream, MakeFourCC("LIST"));
  WriteLe32(stream, listSize);
  WriteLe32(stream, MakeFourCC("INFO"));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::uint32_t stored = StoredLength(texts[i]);
    if (stored == 0)
      continue;
    WriteLe32(stream, kInfoSubChunks[i].id);
    WriteLe32(stream, stored);
    // The NUL after the text lies inside the record; TrackText promises it.
    WriteBytes(stream, texts[i].data(), stored);
    // The pad byte is left out of the sub-chunk's own size but was counted in listSize, so both
    // passes must apply the same rule.
    if (stored & 1)
      WriteBytes(stream, &kPadByte, 1);
  }
}

// With no frame there is no rate to speak of; 0 says so rather than inventing one.
std::uint32_t AverageBytesPerSecond(std::uint32_t dataSize, std::uint32_t rate,
                                    std::int64_t frames) {
  if (frames <= 0)
    return 0;
  // Both factors are below 2^32, so the product fits in 64 unsigned bits.
  const std::uint64_t product = std::uint64_t{dataSize} * rate;
  // For example, 160000 data bytes at 44100 Hz over 441000 frames, which is ten seconds, give
  // 16000.
  return static_cast<std::uint32_t>(product / static_cast<std::uint64_t>(frames));
}

RiffOggHeader MakeHeader(int channels, std::uint32_t rate, std::int64_t frames,
                         std::uint32_t dataSize, std::uint32_t riffSize) {
  RiffOggHeader header{};
  header.riffId.Store(MakeFourCC("RIFF"));
  header.riffSize.Store(riffSize);
  header.waveId.Store(MakeFourCC("WAVE"));
  header.formatId.Store(MakeFourCC("fmt "));
  header.formatSize.Store(kFormatChunkSize);
  header.formatTag.Store(kOggVorbisFormatTag);
  header.channels.Store(static_cast<std::uint16_t>(channels));
  header.sampleRate.Store(rate);
  header.averageBytesPerSecond.Store(AverageBytesPerSecond(dataSize, rate, frames));
  // Files of this form carry twice the rate here, cut to the field's 16 bits.
  header.blockAlign.Store(static_cast<std::uint16_t>(2u * rate));
  header.bitsPerSample.Store(kDeclaredBitsPerSample);
  header.extraSize.Store(kFormatExtraSize);
  header.extraStamp1.Store(kExtraStamp1);
  header.extraStamp2.Store(kExtraStamp2);
  header.factId.Store(MakeFourCC("fact"));
  header.factSize.Store(kFactChunkSize);
  header.frames.Store(static_cast<std::uint32_t>(frames));
  header.dataId.Store(MakeFourCC("data"));
  header.dataSize.Store(dataSize);
  return header;
}

}  // namespace

void WriteRiffPlaceholder(VSSStream* stream) {
  const RiffOggHeader placeholder{};
  WriteBytes(stream, &placeholder, sizeof(placeholder));
}

void FinishRiffContainer(VSSStream* stream, const VSSTrackInfo* info, int channels,
                         std::uint32_t rate, std::int64_t frames) {
  VssULong position = 0;
  stream->GetPosition(&position, 0);
  // The header's 66 bytes are even, so an odd position means odd Ogg data. Advancing position
  // makes the pad byte count in dataSize: 1067 becomes 1068, and dataSize is 1002.
  if (position & 1) {
    WriteBytes(stream, &kPadByte, 1);
    position += 1;
  }
  // Must be taken before the list is appended, or the texts would count as audio data.
  const std::uint32_t dataSize = position - kRiffOggHeaderSize;
  if (info != nullptr)
    AppendInfoList(stream, info);

  VssULong end = 0;
  stream->GetPosition(&end, 0);
  // The RIFF size leaves out its own id and size field, 8 bytes; without texts, an end of 1068
  // gives 1060.
  const RiffOggHeader header = MakeHeader(channels, rate, frames, dataSize, end - 8);
  stream->Seek(0, kSeekBegin, 0);
  WriteBytes(stream, &header, sizeof(header));
}

}  // namespace rorovidu
