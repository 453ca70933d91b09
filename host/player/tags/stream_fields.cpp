#include "tags/stream_fields.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "comment_header_rewrite.h"
#include "formats/riff_chunks.h"
#include "inspection/riff_ogg_file.h"
#include "system/interrupt.h"

namespace player {
namespace {

constexpr std::size_t kPageHeadSize = 27;
constexpr std::size_t kPieceSize = 64 * 1024;

std::uint32_t Load32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void Store32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The encoded stream read back one page at a time, so an hour of audio never sits in memory; the
// pages lie between `start` and `end` of the file.
class PageReader {
 public:
  PageReader(File& file, std::uint64_t start, std::uint64_t end)
      : file_(file), end_(end), position_(start) {}

  std::uint64_t position() const { return position_; }

  // Bytes after the pages, read on from `position` (not before the position reached) to the end
  // of the file.
  void GoOnFrom(std::uint64_t position, std::uint64_t fileEnd) {
    position_ = std::max(position_, position);
    end_ = fileEnd;
  }
  // The next piece of those bytes, empty at the end.
  void NextPiece(std::vector<std::uint8_t>& piece) {
    piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, end_ - position_)));
    ReadAt(piece.data(), piece.size());
  }

  // The next whole page, or false at the end of the stream. Throws RewriteError.
  bool Next(std::vector<std::uint8_t>& page) {
    if (position_ == end_)
      return false;
    page.resize(kPageHeadSize);
    ReadAt(page.data(), kPageHeadSize);
    if (std::memcmp(page.data(), "OggS", 4) != 0)
      throw RewriteError("the stream does not consist of whole Ogg pages");
    const std::size_t segments = page[26];
    page.resize(kPageHeadSize + segments);
    ReadAt(page.data() + kPageHeadSize, segments);
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i)
      body += page[kPageHeadSize + i];
    page.resize(kPageHeadSize + segments + body);
    ReadAt(page.data() + kPageHeadSize + segments, body);
    const std::uint32_t serial = Load32(page.data() + 14);
    if (pages_ == 0)
      serial_ = serial;
    else if (serial != serial_ || (page[5] & 0x02) != 0)
      throw RewriteError("the stream holds more than one logical stream");
    ++pages_;
    return true;
  }

 private:
  void ReadAt(std::uint8_t* buffer, std::size_t length) {
    if (end_ - position_ < length)
      throw RewriteError("an Ogg page is cut short");
    file_.Seek(static_cast<std::int64_t>(position_), SeekOrigin::Begin);
    if (file_.Read(buffer, length) != length)
      throw FileError("cannot read back " + file_.name(), 0);
    position_ += length;
  }

  File& file_;
  std::uint64_t end_;
  std::uint64_t position_ = 0;
  std::uint64_t pages_ = 0;
  std::uint32_t serial_ = 0;
};

// Writes the new stream. Over the file it is read from, the header pages have grown, so bytes
// wait here until the reader has passed the place they go to. They wait in the pieces they came
// in, so a large header is neither copied again nor moved as the pieces before it leave.
class LaggedWriter {
 public:
  LaggedWriter(File& output, const PageReader* sameFile) : output_(output), reader_(sameFile) {}

  void Write(std::span<const std::uint8_t> bytes) {
    if (reader_ == nullptr) {
      output_.WriteAll(bytes.data(), bytes.size());
      return;
    }
    pending_.emplace_back(bytes.begin(), bytes.end());
    Flush(false);
  }

  void Flush(bool all) {
    while (!pending_.empty()) {
      const std::vector<std::uint8_t>& piece = pending_.front();
      std::uint64_t count = piece.size() - used_;
      if (!all) {
        const std::uint64_t room =
            reader_->position() > written_ ? reader_->position() - written_ : 0;
        count = std::min(count, room);
      }
      if (count == 0)
        return;
      output_.Seek(static_cast<std::int64_t>(written_), SeekOrigin::Begin);
      output_.WriteAll(piece.data() + used_, static_cast<std::size_t>(count));
      written_ += count;
      used_ += static_cast<std::size_t>(count);
      if (used_ == piece.size()) {
        pending_.pop_front();
        used_ = 0;
      }
    }
  }

 private:
  File& output_;
  const PageReader* reader_;
  std::deque<std::vector<std::uint8_t>> pending_;
  std::size_t used_ = 0;  // of the first piece
  std::uint64_t written_ = 0;
};

// The header pages end where three packets are complete; a packet ends at a lacing value
// below 255.
std::size_t PacketsEnded(const std::vector<std::uint8_t>& page) {
  std::size_t ended = 0;
  for (std::size_t i = 0; i < page[26]; ++i)
    ended += page[kPageHeadSize + i] < 255 ? 1 : 0;
  return ended;
}

std::vector<std::uint8_t> ReadHeaderPages(PageReader& reader) {
  std::vector<std::uint8_t> headerPages;
  std::vector<std::uint8_t> page;
  std::size_t packets = 0;
  while (packets < 3 && reader.Next(page)) {
    headerPages.insert(headerPages.end(), page.begin(), page.end());
    packets += PacketsEnded(page);
  }
  return headerPages;
}

// The header pages, read already, then the audio pages renumbered after them.
void WritePages(const std::vector<std::uint8_t>& headerPages, PageReader& reader,
                LaggedWriter& writer, const CommentLists& comments) {
  // The header pages alone: the rewrite checks them and pages the headers anew.
  const HeaderPages headers = WriteHeaderPages(
      headerPages, comments, [&](std::span<const std::uint8_t> bytes) { writer.Write(bytes); });
  std::vector<std::uint8_t> page;
  for (std::uint32_t sequence = headers.newPageCount; reader.Next(page); ++sequence) {
    if (InterruptRequested())
      throw RewriteError("cancelled");
    Store32(page.data() + 18, sequence);
    const long headSize = static_cast<long>(kPageHeadSize + page[26]);
    ogg_page view{page.data(), headSize, page.data() + headSize,
                  static_cast<long>(page.size()) - headSize};
    ogg_page_checksum_set(&view);
    writer.Write(page);
  }
}

void StreamWithAddedFields(File& encoded, File& output, const CommentLists& comments) {
  PageReader reader(encoded, 0, encoded.Size().value_or(0));
  LaggedWriter writer(output, &encoded == &output ? &reader : nullptr);
  WritePages(ReadHeaderPages(reader), reader, writer, comments);
  writer.Flush(true);
}

void ReadExactAt(File& file, std::uint64_t position, std::uint8_t* buffer, std::size_t length) {
  file.Seek(static_cast<std::int64_t>(position), SeekOrigin::Begin);
  if (file.Read(buffer, length) != length)
    throw RewriteError("the RIFF WAVE output is incomplete");
}

// Everything before the body of the data chunk, found by walking the chunk headers; the body is
// what the rewrite streams.
std::vector<std::uint8_t> ReadRiffHead(File& file, std::uint64_t size) {
  std::uint8_t bytes[12];
  if (size < sizeof bytes)
    throw RewriteError("the output is no RIFF WAVE file");
  ReadExactAt(file, 0, bytes, sizeof bytes);
  if (!IsRiffWaveHead(bytes, sizeof bytes))
    throw RewriteError("the output is no RIFF WAVE file");
  std::uint64_t at = sizeof bytes;
  for (;;) {
    std::uint8_t chunk[8];
    if (size - at < sizeof chunk)
      throw RewriteError("the RIFF WAVE output is incomplete");
    ReadExactAt(file, at, chunk, sizeof chunk);
    at += sizeof chunk;
    if (std::memcmp(chunk, "data", 4) == 0)
      break;
    const std::uint64_t body = Load32(chunk + 4);
    if (size - at < body + (body & 1))
      throw RewriteError("the RIFF WAVE output is incomplete");
    at += body + (body & 1);
  }
  std::vector<std::uint8_t> head(static_cast<std::size_t>(at));
  ReadExactAt(file, 0, head.data(), head.size());
  return head;
}

// Where the whole pages from `start` on end, before `end`; what follows them within the data
// chunk is left behind.
std::uint64_t EndOfWholePages(File& file, std::uint64_t start, std::uint64_t end) {
  std::uint64_t at = start;
  std::uint8_t head[kPageHeadSize + 255];
  while (end - at >= kPageHeadSize) {
    ReadExactAt(file, at, head, kPageHeadSize);
    const std::size_t segments = head[26];
    if (std::memcmp(head, "OggS", 4) != 0 || end - at < kPageHeadSize + segments)
      break;
    ReadExactAt(file, at + kPageHeadSize, head + kPageHeadSize, segments);
    std::uint64_t size = kPageHeadSize + segments;
    for (std::size_t i = 0; i < segments; ++i)
      size += head[kPageHeadSize + i];
    if (end - at < size)
      break;
    at += size;
  }
  return at;
}

// The RIFF WAVE file streamed as the plain one is: its head first, whose sizes follow the new
// length of the stream, worked out by paging the new headers once without writing them.
void RiffWithAddedFields(File& encoded, File& output, const CommentLists& comments) {
  const std::uint64_t size = encoded.Size().value_or(0);
  std::vector<std::uint8_t> head = ReadRiffHead(encoded, size);
  const std::optional<RiffOggFile> riff = ReadRiffOggFile(head);
  if (!riff)
    throw RewriteError("the output is no RIFF WAVE file");
  const RiffChunk* format = riff->layout.Find("fmt ");
  if (size - riff->dataOffset < riff->dataDeclared || format == nullptr ||
      format->declaredSize < 16)
    throw RewriteError("the RIFF WAVE output is incomplete");
  const std::uint64_t dataEnd = riff->dataOffset + riff->dataDeclared;
  const std::uint64_t pagesEnd = EndOfWholePages(encoded, riff->dataOffset, dataEnd);

  PageReader reader(encoded, riff->dataOffset, pagesEnd);
  const std::vector<std::uint8_t> headerPages = ReadHeaderPages(reader);
  const std::uint64_t audioBytes = pagesEnd - reader.position();
  std::uint64_t newHeaderBytes = 0;
  WriteHeaderPages(headerPages, comments,
                   [&](std::span<const std::uint8_t> bytes) { newHeaderBytes += bytes.size(); });
  const std::uint64_t oggSize = newHeaderBytes + audioBytes;
  // The chunk padding of the old data is left behind with it.
  const std::uint64_t rest = dataEnd + (riff->dataDeclared & 1);
  const std::uint64_t restSize = rest < size ? size - rest : 0;
  SetRiffHeadSizes(head, *riff, *format, oggSize, restSize);

  LaggedWriter writer(output, &encoded == &output ? &reader : nullptr);
  writer.Write(head);
  WritePages(headerPages, reader, writer, comments);
  if (oggSize & 1) {
    constexpr std::uint8_t kPad[] = {0};
    writer.Write(kPad);
  }
  reader.GoOnFrom(rest, size);
  std::vector<std::uint8_t> piece;
  for (reader.NextPiece(piece); !piece.empty(); reader.NextPiece(piece))
    writer.Write(piece);
  writer.Flush(true);
}

}  // namespace

void WriteWithAddedFields(File& encoded, File& output, const CommentFields& fields,
                          const CommentFields& more, bool riff) {
  const CommentLists comments{fields, more};
  if (riff)
    RiffWithAddedFields(encoded, output, comments);
  else
    StreamWithAddedFields(encoded, output, comments);
}

}  // namespace player
