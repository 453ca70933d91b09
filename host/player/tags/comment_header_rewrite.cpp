/*
 * Rewrites the comment header of an Ogg Vorbis stream, bare or inside a RIFF WAVE file, without
 * touching the audio packets. The stream is split into pages, its three headers are gathered, and
 * a pager lays out new header pages with the kept vendor text and stamp followed by the new
 * fields. The audio pages follow with new sequence numbers and checksums. In a RIFF file the sizes
 * stand ahead of the data, so the stream is produced twice, first only to learn its length. Input
 * that does not fit raises RewriteError, and output reaches the sink in file order.
 */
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

// A page's place in the stream; offset counts from the start of the bytes given to SplitPages. The
// lacing points into those bytes, so they must outlive the view.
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

// Writes the low byte first whatever the machine's order: 0x01020304 is stored as 04 03 02 01.
void Store32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Accepts only whole pages laid end to end, with no bytes between or after them. Empty input gives
// an empty list, which WriteHeaderPages refuses.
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
    // The body's length is the sum of the lacing values: 255 and 10 make 265 bytes, and with a
    // header of 27 + 2 the page takes 294.
    std::size_t body = 0;
    for (std::uint8_t lace : page.lacing)
      body += lace;
    page.size = page.headerSize + body;
    if (ogg.size() - at < page.size)
      throw RewriteError("an Ogg page is cut short");
    // A different serial means interleaved streams, and a beginning-of-stream flag past the first
    // page means chained ones. Renumbering the pages as a single run would damage either.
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

// Joins the segments of the first three packets, across pages where needed. It returns only at the
// end of a page, so anything after the third header on that page is noticed.
Headers ReadHeaders(std::span<const std::uint8_t> ogg, const std::vector<PageView>& pages) {
  Headers headers;
  std::size_t packet = 0;
  for (const PageView& page : pages) {
    std::size_t body = page.offset + page.headerSize;
    for (std::size_t i = 0; i < page.lacing.size(); ++i) {
      // Audio pages are later copied whole from the page after the headers, so a packet that began
      // on this one would be lost.
      if (packet == headers.packets.size())
        throw RewriteError("audio data shares a page with the stream's headers");
      auto& bytes = headers.packets[packet];
      bytes.insert(bytes.end(), ogg.begin() + static_cast<std::ptrdiff_t>(body),
                   ogg.begin() + static_cast<std::ptrdiff_t>(body + page.lacing[i]));
      body += page.lacing[i];
      // A value below 255 ends a packet: 300 bytes are laced as 255, 45, and 510 bytes as 255,
      // 255, 0.
      if (page.lacing[i] < 255)
        ++packet;
    }
    ++headers.pageCount;
    if (packet == headers.packets.size())
      return headers;
  }
  throw RewriteError("the stream lacks its three Vorbis headers");
}

struct KeptComments {
  std::string vendor;
  std::vector<std::string> comments;  // the encoder's stamp
};

// The record's texts are among the fields, where the track has them; the rest of what the
// encoder wrote (its stamp) stays.
KeptComments KeepEncoderComments(const std::vector<std::uint8_t>& packet) {
  std::optional<CommentPacket> parsed = ParseCommentPacket(packet);
  if (!parsed)
    throw RewriteError("the stream's comment header is malformed");
  // A comment without an equals sign is compared by its whole text, since substr then takes
  // everything.
  std::erase_if(parsed->comments, [](const std::string& comment) {
    return RecordFieldNamed(std::string_view(comment).substr(0, comment.find('='))).has_value();
  });
  return {std::move(parsed->vendor), std::move(parsed->comments)};
}

// Low byte first, as Ogg, Vorbis and RIFF store numbers; bits above the low 32 are dropped.
std::array<std::uint8_t, 4> Word(std::uint64_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Cuts packets into pages as they arrive: 255 lacing values a page at most, a page continuing a
// packet marked so, and the granule position 0 on a page where a header ends, -1 where none does.
class Pager {
 public:
  // The sink is held by reference and must outlive the pager.
  Pager(std::uint32_t serial, const ByteSink& sink) : serial_(serial), sink_(sink) {}

  void Append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      // Fewer than 255 bytes are open on entry, so at least one byte is taken on each turn.
      const std::size_t take = std::min(bytes.size(), 255 - open_);
      body_.insert(body_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
      bytes = bytes.subspan(take);
      open_ += take;
      // A full segment is laced at once, which leaves open_ at 0. A packet of 510 bytes therefore
      // gets its closing 0 from EndPacket, as the format requires.
      if (open_ == 255) {
        Lace(255);
        open_ = 0;
      }
    }
  }
  void EndPacket() {
    Lace(static_cast<std::uint8_t>(open_));
    open_ = 0;
    // Set after Lace, which adds a value below 255 here and so does not emit. A page filled by
    // this last value goes out only now, with granule position 0.
    packetEnded_ = true;
    if (lacing_.size() == 255)
      Emit(false);
  }
  // Ends the page under way; the identification header has one of its own.
  void Flush(bool endOfStream) {
    if (!lacing_.empty())
      Emit(endOfStream);
  }

  std::uint32_t pages() const { return sequence_; }
  std::uint64_t bytes() const { return written_; }

 private:
  void Lace(std::uint8_t value) {
    lacing_.push_back(value);
    laced_ += value;
    // A page filled by a value below 255 is left to EndPacket, which must first record that a
    // packet ended on it.
    if (lacing_.size() == 255 && value == 255)
      Emit(false);
  }
  void Emit(bool endOfStream) {
    page_.assign({'O', 'g', 'g', 'S', 0});
    // The flags are 0x01 for a page that continues a packet, 0x02 for the first page and 0x04 for
    // the last.
    page_.push_back(static_cast<std::uint8_t>(
        (continued_ ? 0x01 : 0) | (sequence_ == 0 ? 0x02 : 0) | (endOfStream ? 0x04 : 0)));
    const std::uint64_t granule = packetEnded_ ? 0 : ~std::uint64_t{0};
    for (int i = 0; i < 8; ++i)
      page_.push_back(static_cast<std::uint8_t>(granule >> (8 * i)));
    // The zero holds the place of the checksum, which must be zero while the sum is taken and is
    // filled in below.
    for (std::uint32_t word : {serial_, sequence_, 0u}) {
      const auto bytes = Word(word);
      page_.insert(page_.end(), bytes.begin(), bytes.end());
    }
    page_.push_back(static_cast<std::uint8_t>(lacing_.size()));
    page_.insert(page_.end(), lacing_.begin(), lacing_.end());
    const std::size_t headSize = page_.size();
    page_.insert(page_.end(), body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(laced_));
    ogg_page view{page_.data(), static_cast<long>(headSize), page_.data() + headSize,
                  static_cast<long>(laced_)};
    ogg_page_checksum_set(&view);
    sink_(page_);
    written_ += page_.size();
    // A page whose last value is 255 stops inside a packet, so the next one must carry the
    // continuation flag. This has to be read before the lacing is cleared.
    continued_ = lacing_.back() == 255;
    body_.erase(body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(laced_));
    lacing_.clear();
    laced_ = 0;
    packetEnded_ = false;
    ++sequence_;
  }

  std::uint32_t serial_;
  const ByteSink& sink_;
  std::vector<std::uint8_t> body_;  // laced bytes, then those of the packet's open segment
  std::vector<std::uint8_t> lacing_;
  std::vector<std::uint8_t> page_;
  // The bytes of body_ that lacing_ accounts for.
  std::size_t laced_ = 0;
  // The bytes of the segment not yet laced; below 255 between calls.
  std::size_t open_ = 0;
  bool continued_ = false;
  bool packetEnded_ = false;
  // The number of the next page, and so also the count of pages written.
  std::uint32_t sequence_ = 0;
  std::uint64_t written_ = 0;
};

void AppendComment(Pager& pager, std::string_view name, std::string_view value) {
  // The length covers the name, the equals sign and the value: "title=abc" is stored as 9.
  pager.Append(Word(name.size() + 1 + value.size()));
  pager.Append(BytesOf(name));
  pager.Append(BytesOf("="));
  pager.Append(BytesOf(value));
}

}  // namespace

// The old headers are read and the new size is checked before the pager starts, so a refused
// stream or an oversized comment header leaves the sink without a byte.
HeaderPages WriteHeaderPages(std::span<const std::uint8_t> headers, const CommentLists& comments,
                             const ByteSink& sink) {
  const std::vector<PageView> pages =
      SplitPages(headers.first(std::min<std::size_t>(headers.size(), LengthOfPages(headers))));
  if (pages.empty())
    throw RewriteError("the stream lacks its three Vorbis headers");
  const Headers old = ReadHeaders(headers, pages);
  const KeptComments kept = KeepEncoderComments(old.packets[1]);
  // The end-of-stream flag moves to the new header pages only if the old headers closed the
  // stream; otherwise the last audio page keeps its own.
  const bool endsStream =
      (pages[old.pageCount - 1].flags & 0x04) != 0 && old.pageCount == pages.size();

  // Seven bytes of packet type and "vorbis", the vendor's length and text, the comment count and
  // the framing byte. A vendor of 10 bytes and the single field title=abc make 26 + 4 + 9 = 39.
  std::uint64_t size = 7 + 4 + kept.vendor.size() + 4 + 1;
  std::uint64_t count = kept.comments.size();
  for (const std::string& comment : kept.comments)
    size += 4 + comment.size();
  for (const CommentFields* list : {&comments.fields, &comments.more}) {
    for (const CommentField& field : *list)
      size += 4 + field.name.size() + 1 + field.value.size();
    count += list->size();
  }
  if (size > kLargestCommentHeader) {
    throw RewriteError("the tags would make a comment header of " + std::to_string(size >> 20) +
                       " MiB, and it holds at most " + std::to_string(kLargestCommentHeader >> 20) +
                       " MiB");
  }

  // The old serial is kept, because the audio pages that follow still carry it.
  Pager pager(pages.front().serial, sink);
  pager.Append(old.packets[0]);
  pager.EndPacket();
  pager.Flush(false);
  constexpr std::uint8_t kCommentMagic[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  pager.Append(kCommentMagic);
  pager.Append(Word(kept.vendor.size()));
  pager.Append(BytesOf(kept.vendor));
  pager.Append(Word(count));
  for (const std::string& comment : kept.comments) {
    pager.Append(Word(comment.size()));
    pager.Append(BytesOf(comment));
  }
  for (const CommentFields* list : {&comments.fields, &comments.more}) {
    for (const CommentField& field : *list)
      AppendComment(pager, field.name, field.value);
  }
  constexpr std::uint8_t kFraming[] = {1};
  pager.Append(kFraming);
  pager.EndPacket();
  // The setup header may share a page with the end of the comments, but the flush after it closes
  // the page so that audio begins on a fresh one.
  pager.Append(old.packets[2]);
  pager.EndPacket();
  pager.Flush(endsStream);
  HeaderPages written;
  written.oldPageCount = old.pageCount;
  written.newPageCount = pager.pages();
  written.newBytes = pager.bytes();
  return written;
}

namespace {

// The pages after the headers, with the sequence numbers that follow the new header pages.
void WriteAudioPages(std::span<const std::uint8_t> ogg, const std::vector<PageView>& pages,
                     const HeaderPages& headers, const ByteSink& sink) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = headers.oldPageCount; i < pages.size(); ++i) {
    const PageView& view = pages[i];
    bytes.assign(ogg.begin() + static_cast<std::ptrdiff_t>(view.offset),
                 ogg.begin() + static_cast<std::ptrdiff_t>(view.offset + view.size));
    // The sequence number sits at byte 18 of a page. If two header pages became four, the first
    // audio page gets 4 and the next 5.
    Store32(bytes.data() + 18,
            headers.newPageCount + static_cast<std::uint32_t>(i - headers.oldPageCount));
    ogg_page page{bytes.data(), static_cast<long>(view.headerSize), bytes.data() + view.headerSize,
                  static_cast<long>(view.size - view.headerSize)};
    // The checksum covers the page header too, so it must be taken again after the number has
    // changed.
    ogg_page_checksum_set(&page);
    sink(bytes);
  }
}

void WriteStream(std::span<const std::uint8_t> ogg, const CommentLists& comments,
                 const ByteSink& sink, std::uint64_t* size) {
  // Splitting the whole stream first means a broken audio page is refused before any header page
  // goes out.
  const std::vector<PageView> pages = SplitPages(ogg);
  std::uint64_t audio = 0;
  const HeaderPages headers = WriteHeaderPages(ogg, comments, sink);
  // Renumbering leaves an audio page's length as it was, so the old sizes can be added up.
  for (std::size_t i = headers.oldPageCount; i < pages.size(); ++i)
    audio += pages[i].size;
  WriteAudioPages(ogg, pages, headers, sink);
  if (size != nullptr)
    *size = headers.newBytes + audio;
}

void AppendTo(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::uint8_t> AddStreamComments(std::span<const std::uint8_t> ogg,
                                            const CommentFields& fields) {
  const CommentFields none;
  std::vector<std::uint8_t> out;
  WriteStream(
      ogg, {fields, none}, [&](std::span<const std::uint8_t> b) { AppendTo(out, b); }, nullptr);
  return out;
}

void SetRiffHeadSizes(std::vector<std::uint8_t>& head, const RiffOggFile& riff,
                      const RiffChunk& format, std::uint64_t oggSize, std::uint64_t restSize) {
  // An odd stream is rounded up, 1001 bytes to 1002, to match the pad byte that
  // WriteRiffWithComments adds.
  const std::uint64_t dataSize = oggSize + (oggSize & 1);
  const std::uint64_t total = riff.dataOffset + dataSize + restSize;
  if (total - 8 > UINT32_MAX)
    throw RewriteError("the RIFF WAVE output would grow past 4 GiB");
  // The RIFF size leaves out the first eight bytes, which are the tag and the size itself.
  Store32(head.data() + 4, static_cast<std::uint32_t>(total - 8));
  // A chunk's size stands in the four bytes just before its body.
  Store32(head.data() + riff.dataOffset - 4, static_cast<std::uint32_t>(dataSize));
  // The average rate counts the data bytes per second of sound, as the encoder wrote it.
  const std::uint32_t frames = riff.factFrames.value_or(0);
  // With 160000 data bytes, 44100 Hz and 441000 frames, which is ten seconds, this gives 16000. An
  // absent or zero frame count gives 0 instead of a division by zero.
  const std::uint32_t average =
      frames == 0 ? 0 : static_cast<std::uint32_t>(dataSize * riff.sampleRate / frames);
  Store32(head.data() + format.bodyOffset + 8, average);
}

void WriteRiffWithComments(std::span<const std::uint8_t> file, const CommentLists& comments,
                           const ByteSink& sink) {
  const std::optional<RiffOggFile> riff = ReadRiffOggFile(file);
  if (!riff)
    throw RewriteError("the output is no RIFF WAVE file");
  const RiffChunk* format = riff->layout.Find("fmt ");
  // The declared data must be present in full, or the subspan below would run past the file. The
  // format chunk needs 16 bytes to hold the average rate.
  if (riff->dataAvailable < riff->dataDeclared || format == nullptr || format->declaredSize < 16)
    throw RewriteError("the RIFF WAVE output is incomplete");
  const auto data = file.subspan(riff->dataOffset, riff->dataDeclared);
  // Only the pages are passed on, since SplitPages refuses padding behind them.
  const auto ogg = data.first(LengthOfPages(data));
  // The new stream's length first, for the sizes the head gives ahead of it.
  std::uint64_t oggSize = 0;
  // This pass throws the bytes away and keeps the count. The second pass has the same input and so
  // yields the same length.
  WriteStream(
      ogg, comments, [](std::span<const std::uint8_t>) {}, &oggSize);
  // The chunk padding of the old data is left behind with it.
  const std::uint64_t rest = riff->dataOffset + riff->dataDeclared + (riff->dataDeclared & 1);
  // The file may end without the pad byte, which puts rest one past its end; nothing is then left
  // to copy.
  const std::uint64_t restSize = rest < file.size() ? file.size() - rest : 0;
  std::vector<std::uint8_t> head(file.begin(),
                                 file.begin() + static_cast<std::ptrdiff_t>(riff->dataOffset));
  SetRiffHeadSizes(head, *riff, *format, oggSize, restSize);
  sink(head);
  WriteStream(ogg, comments, sink, nullptr);
  if (oggSize & 1) {
    constexpr std::uint8_t kPad[] = {0};
    sink(kPad);
  }
  if (restSize > 0)
    sink(file.subspan(rest));
}

std::vector<std::uint8_t> AddRiffStreamComments(std::span<const std::uint8_t> file,
                                                const CommentFields& fields) {
  const CommentFields none;
  std::vector<std::uint8_t> out;
  WriteRiffWithComments(file, {fields, none},
                        [&](std::span<const std::uint8_t> b) { AppendTo(out, b); });
  return out;
}

}  // namespace player
