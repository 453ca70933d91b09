#include "comment_header_rewrite.h"

#include <ogg/ogg.h>

#include <array>
#include <cstring>
#include <string>

#include "comment_packet.h"
#include "formats/riff_chunks.h"
#include "inspection/ogg_inspector.h"
#include "inspection/riff_ogg_file.h"

namespace player {
namespace {

constexpr std::size_t kPageHeadSize = 27;

struct PageView {
  std::size_t offset = 0;
  std::size_t headerSize = 0;
  std::size_t size = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::uint8_t flags = 0;
  std::span<const std::uint8_t> lacing;
};

std::uint32_t Load32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return LittleEndian32(bytes.data() + at);
}

void Store32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<PageView> SplitPages(std::span<const std::uint8_t> ogg) {
  std::vector<PageView> pages;
  std::size_t at = 0;
  while (at < ogg.size()) {
    if (ogg.size() - at < kPageHeadSize || std::memcmp(ogg.data() + at, "OggS", 4) != 0)
      throw RewriteError("the stream does not consist of whole Ogg pages");
    PageView page;
    page.offset = at;
    page.flags = ogg[at + 5];
    page.serial = Load32(ogg, at + 14);
    page.sequence = Load32(ogg, at + 18);
    const std::size_t segments = ogg[at + 26];
    page.headerSize = kPageHeadSize + segments;
    if (ogg.size() - at < page.headerSize)
      throw RewriteError("an Ogg page is cut short");
    page.lacing = ogg.subspan(at + kPageHeadSize, segments);
    std::size_t body = 0;
    for (std::uint8_t lace : page.lacing)
      body += lace;
    page.size = page.headerSize + body;
    if (ogg.size() - at < page.size)
      throw RewriteError("an Ogg page is cut short");
    if (!pages.empty() && (page.serial != pages.front().serial || (page.flags & 0x02) != 0))
      throw RewriteError("the stream holds more than one logical stream");
    pages.push_back(page);
    at += page.size;
  }
  return pages;
}

struct Headers {
  std::array<std::vector<std::uint8_t>, 3> packets;
  std::size_t pageCount = 0;  // pages holding them, and nothing else
};

Headers ReadHeaders(std::span<const std::uint8_t> ogg, const std::vector<PageView>& pages) {
  Headers headers;
  std::size_t packet = 0;
  for (const PageView& page : pages) {
    std::size_t body = page.offset + page.headerSize;
    for (std::size_t i = 0; i < page.lacing.size(); ++i) {
      if (packet == headers.packets.size())
        throw RewriteError("audio data shares a page with the stream's headers");
      auto& bytes = headers.packets[packet];
      bytes.insert(bytes.end(), ogg.begin() + static_cast<std::ptrdiff_t>(body),
                   ogg.begin() + static_cast<std::ptrdiff_t>(body + page.lacing[i]));
      body += page.lacing[i];
      if (page.lacing[i] < 255)
        ++packet;
    }
    ++headers.pageCount;
    if (packet == headers.packets.size())
      return headers;
  }
  throw RewriteError("the stream lacks its three Vorbis headers");
}

std::vector<std::uint8_t> WithFields(const std::vector<std::uint8_t>& packet,
                                     const CommentFields& added) {
  std::optional<CommentPacket> parsed = ParseCommentPacket(packet);
  if (!parsed)
    throw RewriteError("the stream's comment header is malformed");
  // The record's texts are among the fields, where the track has them.
  std::erase_if(parsed->comments, [](const std::string& comment) {
    return RecordFieldNamed(std::string_view(comment).substr(0, comment.find('='))).has_value();
  });
  std::uint64_t size = packet.size();
  for (const CommentField& field : added)
    size += 4 + field.name.size() + 1 + field.value.size();
  if (size > kLargestCommentHeader) {
    throw RewriteError("the tags would make a comment header of " + std::to_string(size >> 20) +
                       " MiB, and it holds at most " + std::to_string(kLargestCommentHeader >> 20) +
                       " MiB");
  }
  for (const CommentField& field : added)
    parsed->comments.push_back(field.name + "=" + field.value);
  return BuildCommentPacket(*parsed);
}

class StreamState {
 public:
  explicit StreamState(std::uint32_t serial) { ogg_stream_init(&state_, static_cast<int>(serial)); }
  ~StreamState() { ogg_stream_clear(&state_); }
  StreamState(const StreamState&) = delete;
  StreamState& operator=(const StreamState&) = delete;
  ogg_stream_state* get() { return &state_; }

 private:
  ogg_stream_state state_{};
};

void PacketIn(StreamState& stream, std::vector<std::uint8_t>& bytes, long number, bool last) {
  ogg_packet packet{};
  packet.packet = bytes.data();
  packet.bytes = static_cast<long>(bytes.size());
  packet.b_o_s = number == 0;
  packet.e_o_s = last;
  packet.granulepos = 0;
  packet.packetno = number;
  ogg_stream_packetin(stream.get(), &packet);
}

void FlushPages(StreamState& stream, std::vector<std::uint8_t>& out) {
  ogg_page page;
  while (ogg_stream_flush(stream.get(), &page) != 0) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
}

}  // namespace

std::vector<std::uint8_t> AddStreamComments(std::span<const std::uint8_t> ogg,
                                            const CommentFields& fields) {
  const std::vector<PageView> pages = SplitPages(ogg);
  Headers headers = ReadHeaders(ogg, pages);
  headers.packets[1] = WithFields(headers.packets[1], fields);
  const bool headersEndStream =
      headers.pageCount == pages.size() && (pages[headers.pageCount - 1].flags & 0x04) != 0;

  std::vector<std::uint8_t> out;
  out.reserve(ogg.size() + headers.packets[1].size());
  StreamState stream(pages.front().serial);
  // The identification header has a page of its own, as decoders expect.
  PacketIn(stream, headers.packets[0], 0, false);
  FlushPages(stream, out);
  PacketIn(stream, headers.packets[1], 1, false);
  PacketIn(stream, headers.packets[2], 2, headersEndStream);
  FlushPages(stream, out);
  const std::uint32_t nextSequence = static_cast<std::uint32_t>(stream.get()->pageno);

  for (std::size_t i = headers.pageCount; i < pages.size(); ++i) {
    const PageView& view = pages[i];
    const std::size_t start = out.size();
    out.insert(out.end(), ogg.begin() + static_cast<std::ptrdiff_t>(view.offset),
               ogg.begin() + static_cast<std::ptrdiff_t>(view.offset + view.size));
    std::uint8_t* bytes = out.data() + start;
    Store32(bytes + 18, nextSequence + static_cast<std::uint32_t>(i - headers.pageCount));
    ogg_page page{bytes, static_cast<long>(view.headerSize), bytes + view.headerSize,
                  static_cast<long>(view.size - view.headerSize)};
    ogg_page_checksum_set(&page);
  }
  return out;
}

std::vector<std::uint8_t> AddRiffStreamComments(std::span<const std::uint8_t> file,
                                                const CommentFields& fields) {
  const std::optional<RiffOggFile> riff = ReadRiffOggFile(file);
  if (!riff)
    throw RewriteError("the output is no RIFF WAVE file");
  const RiffChunk* format = riff->layout.Find("fmt ");
  if (riff->dataAvailable < riff->dataDeclared || format == nullptr || format->declaredSize < 16)
    throw RewriteError("the RIFF WAVE output is incomplete");
  const auto data = file.subspan(riff->dataOffset, riff->dataDeclared);
  const std::vector<std::uint8_t> ogg = AddStreamComments(data.first(LengthOfPages(data)), fields);

  std::vector<std::uint8_t> out(file.begin(),
                                file.begin() + static_cast<std::ptrdiff_t>(riff->dataOffset));
  out.insert(out.end(), ogg.begin(), ogg.end());
  if (out.size() & 1)
    out.push_back(0);
  const std::uint64_t dataSize = out.size() - riff->dataOffset;
  // The chunk padding of the old data is left behind with it.
  const std::uint64_t rest = riff->dataOffset + riff->dataDeclared + (riff->dataDeclared & 1);
  if (rest < file.size())
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(rest), file.end());
  if (out.size() - 8 > UINT32_MAX)
    throw RewriteError("the RIFF WAVE output would grow past 4 GiB");

  Store32(out.data() + 4, static_cast<std::uint32_t>(out.size() - 8));
  Store32(out.data() + riff->dataOffset - 4, static_cast<std::uint32_t>(dataSize));
  // The average rate counts the data bytes per second of sound, as the encoder wrote it.
  const std::uint32_t frames = riff->factFrames.value_or(0);
  const std::uint32_t average =
      frames == 0 ? 0 : static_cast<std::uint32_t>(dataSize * riff->sampleRate / frames);
  Store32(out.data() + format->bodyOffset + 8, average);
  return out;
}

}  // namespace player
