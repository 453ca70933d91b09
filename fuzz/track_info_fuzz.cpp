// A host's track information record of any bytes, under several ANSI code pages, through the
// Vorbis comment builder and the RIFF finish, checked against the record as the host laid it out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <vorbis/codec.h>

#include "fuzz_input.h"
#include "inspection/riff_ogg_file.h"
#include "platform/win_text.h"
#include "riff_container.h"
#include "support/memory_stream.h"
#include "vorbis_comment.h"
#include "vss/track_info.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "track info fuzz: %s\n", what);
  std::abort();
}

// The host's side of the record's rule: a text starts at 36 + offset and needs its NUL before
// Size; anything else is no text.
std::string TextAt(const std::uint8_t* record, std::uint32_t size, std::uint32_t offset) {
  // Added in 64 bits so that a huge offset cannot wrap: 0xFFFFFFFF + 36 would come out as 35 in 32
  // bits and point back into the head.
  const std::uint64_t start = std::uint64_t{kTrackInfoTextArea} + offset;
  if (start >= size)
    return {};
  const void* nul = std::memchr(record + start, 0, size - start);
  if (nul == nullptr)
    return {};
  return std::string(reinterpret_cast<const char*>(record + start),
                     static_cast<const std::uint8_t*>(nul) - (record + start));
}

// Checks lead and continuation bytes, not the code points they encode. A lone 0xE9 announces three
// bytes and fails for want of the other two; 0x80 is no lead byte at all.
bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size())
      return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    }
    i += length;
  }
  return true;
}

// `texts` is how many non-empty texts the record holds by TextAt's reading. It is an upper limit,
// as a text may end up without an entry.
void CheckComment(const VSSTrackInfo* info, std::size_t texts) {
  vorbis_comment comment;
  rorovidu::BuildVorbisComment(&comment, info);
  if (comment.comments < 1 || static_cast<std::size_t>(comment.comments) > 1 + texts)
    Fail("the comment holds other than 'encoded by' and at most one entry per text");
  for (int i = 0; i < comment.comments; ++i) {
    // Built from the stored length rather than up to the first NUL, so that a NUL inside an entry
    // is found.
    const std::string_view entry(comment.user_comments[i],
                                 static_cast<std::size_t>(comment.comment_lengths[i]));
    if (entry.find('=') == std::string_view::npos || entry.find('\0') != std::string_view::npos)
      Fail("a comment entry is no KEY=value text");
    if (!ValidUtf8(entry))
      Fail("a comment entry is not UTF-8");
  }
  vorbis_comment_clear(&comment);
}

// Goes through the encoder's own order: placeholder, Ogg bytes, then the finish that completes the
// header. The result is read back with the program's reader. The Ogg bytes are mere filler, as
// only their count is compared.
void CheckRiff(const VSSTrackInfo* info, const std::vector<std::string>& infoOrder,
               std::uint32_t oggBytes, int channels, std::uint32_t rate, std::int64_t frames) {
  support::MemoryStream stream;
  rorovidu::WriteRiffPlaceholder(&stream);
  const std::vector<std::uint8_t> ogg(oggBytes, 0x4F);
  VssULong written = 0;
  stream.Write(ogg.data(), oggBytes, &written);
  rorovidu::FinishRiffContainer(&stream, info, channels, rate, frames);
  const std::vector<std::uint8_t>& file = stream.bytes();
  if (file.size() % 2 != 0)
    Fail("the RIFF file has an odd length");
  // The size is little-endian in bytes 4 to 7. The top byte is widened to unsigned first, because
  // shifting it by 24 as an int could reach the sign bit.
  const std::uint32_t riffSize =
      file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t{file[7]} << 24;
  if (riffSize != file.size() - 8)
    Fail("the RIFF size is not the file's length less 8");
  std::optional<player::RiffOggFile> read;
  try {
    read = player::ReadRiffOggFile(file);
  } catch (const std::exception&) {
    Fail("the wrapper the encoder writes is refused by the program's reader");
  }
  // The pad byte that evens out the Ogg data counts as part of the data chunk.
  const std::uint32_t dataBytes = oggBytes + (oggBytes & 1);
  if (!read || read->dataDeclared != dataBytes || read->dataAvailable != dataBytes ||
      read->channels != static_cast<std::uint16_t>(channels) || read->sampleRate != rate)
    Fail("the wrapper does not describe the stream it holds");
  // Only the texts are compared, in file order. Empty ones are dropped from the expected list
  // because the wrapper stores no entry for them.
  std::vector<std::string> stored;
  for (const auto& entry : read->infoTexts)
    stored.push_back(entry.second);
  std::vector<std::string> expected;
  for (const std::string& text : infoOrder) {
    if (!text.empty())
      expected.push_back(text);
  }
  if (stored != expected)
    Fail("the INFO texts differ from the record's texts");
}

// The first input byte picks an entry by its remainder, so reordering the list changes what
// existing seeds mean.
constexpr const char* kCodePages[] = {"",      "CP932", "CP1252", "CP936",
                                      "CP949", "CP950", "CP1251", "CP1253"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Writes the fields in the order LLVMFuzzerTestOneInput takes them: code page, Ogg size,
  // channels, rate, frames, then the record itself.
  auto seed = [](std::uint8_t codePage, std::vector<std::string> texts) {
    fuzz::SeedWriter writer;
    writer.U8(codePage).U32(1000).U16(2).U32(44100).U32(4410);
    std::string area;
    std::vector<std::uint32_t> offsets;
    for (const std::string& text : texts) {
      // Offsets count from the start of the text area. "Artist" stands at 0, "Title" at 7 and
      // "Album" at 13, each NUL included. An empty text still takes its one NUL.
      offsets.push_back(static_cast<std::uint32_t>(area.size()));
      area += text;
      area += '\0';
    }
    // The declared size covers head and texts: the first seed has 40 bytes of text, so 36 + 40 =
    // 76.
    writer.U32(0x43464156).U32(static_cast<std::uint32_t>(kTrackInfoTextArea + area.size()));
    for (std::uint32_t offset : offsets)
      writer.U32(offset);
    return writer.Bytes(area).bytes();
  };
  fuzz::WriteSeedsIfAsked(
      *argc, *argv,
      {
          seed(0, {"Artist", "Title", "Album", "2005", "3", "Genre", "Comment"}),
          seed(1, {"\x83\x65\x83\x58\x83\x67", "\x93\xfa\x96\x7b", "", "", "", "", "\x82\xa0"}),
          seed(2, {"Caf\xe9", "\x80\x81\xff", "", "", "12", "", ""}),
          seed(3, {"", "", "", "", "", "", ""}),
      });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  // Set for each input, before anything is converted, so no input depends on the code page of the
  // one before.
  SetAnsiCodePage(kCodePages[input.U8() % std::size(kCodePages)]);
  const std::uint32_t oggBytes = input.U32() % 4096;
  const int channels = input.U16();
  const std::uint32_t rate = input.U32();
  // Through a signed 32-bit value, so that negative counts occur too: 0xFFFFFFFF becomes -1.
  const std::int64_t frames = static_cast<std::int32_t>(input.U32());

  // The record in memory of exactly its own length (the head at least), so a read past it shows.
  std::vector<std::uint8_t> bytes = input.Rest(1 << 14);
  // Short input is filled up with zeros, so the size field and the offsets can be read in any
  // case.
  bytes.resize(std::max(bytes.size(), kTrackInfoTextArea));
  std::uint32_t recordSize;
  std::memcpy(&recordSize, bytes.data() + 4, 4);
  if (recordSize > bytes.size()) {
    // A record larger than the memory it lives in is a host fault no module can guard against.
    recordSize = static_cast<std::uint32_t>(bytes.size());
    // Written back so that the code under test and TextAt go by the same size. A size smaller than
    // the memory is kept, and texts then end early.
    std::memcpy(bytes.data() + 4, &recordSize, 4);
  }
  // A vector may own more memory than its size; this block has none to spare.
  auto* record = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
  std::memcpy(record, bytes.data(), bytes.size());
  VSSTrackInfo head;
  std::memcpy(&head, record, sizeof head);
  const auto* info = reinterpret_cast<const VSSTrackInfo*>(record);

  // The offsets come from the copied head, while `info` points at the full record, since the texts
  // lie behind the head.
  const std::uint32_t offsets[] = {head.ArtistOffset, head.TitleOffset,       head.AlbumOffset,
                                   head.DateOffset,   head.TrackNumberOffset, head.GenreOffset,
                                   head.CommentOffset};
  std::size_t texts = 0;
  for (std::uint32_t offset : offsets)
    texts += TextAt(record, recordSize, offset).empty() ? 0 : 1;
  CheckComment(info, texts);

  auto text = [&](std::uint32_t offset) { return TextAt(record, recordSize, offset); };
  // Date, album, title as subject and as name, track, genre, comment, artist.
  const std::vector<std::string> infoOrder = {
      text(head.DateOffset),    text(head.AlbumOffset),       text(head.TitleOffset),
      text(head.TitleOffset),   text(head.TrackNumberOffset), text(head.GenreOffset),
      text(head.CommentOffset), text(head.ArtistOffset)};
  // Shorter records have been through the comment check above, but no wrapper is expected of them.
  if (recordSize >= kTrackInfoMinSize)
    CheckRiff(info, infoOrder, oggBytes, channels, rate, frames);
  std::free(record);
  return 0;
}
