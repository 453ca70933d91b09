#include "tags/stream_fields.h"

#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <vector>

#include "comment_header_rewrite.h"
#include "system/interrupt.h"

namespace player {
namespace {

constexpr std::size_t kPageHeadSize = 27;

std::vector<std::uint8_t> ReadBack(File& file) {
  std::vector<std::uint8_t> bytes(file.Size().value_or(0));
  file.Seek(0, SeekOrigin::Begin);
  if (file.Read(bytes.data(), bytes.size()) != bytes.size())
    throw FileError("cannot read back " + file.name(), 0);
  return bytes;
}

std::uint32_t Load32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void Store32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The encoded stream read back one page at a time, so an hour of audio never sits in memory.
class PageReader {
 public:
  PageReader(File& file, std::uint64_t end) : file_(file), end_(end) {}

  std::uint64_t position() const { return position_; }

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

void StreamWithAddedFields(File& encoded, File& output, const CommentLists& comments) {
  PageReader reader(encoded, encoded.Size().value_or(0));
  LaggedWriter writer(output, &encoded == &output ? &reader : nullptr);
  std::vector<std::uint8_t> headerPages;
  std::vector<std::uint8_t> page;
  std::size_t packets = 0;
  while (packets < 3 && reader.Next(page)) {
    headerPages.insert(headerPages.end(), page.begin(), page.end());
    packets += PacketsEnded(page);
  }
  // The header pages alone: the rewrite checks them and pages the headers anew.
  const HeaderPages headers = WriteHeaderPages(
      headerPages, comments, [&](std::span<const std::uint8_t> bytes) { writer.Write(bytes); });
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
  writer.Flush(true);
}

}  // namespace

void WriteWithAddedFields(File& encoded, File& output, const CommentFields& fields,
                          const CommentFields& more, bool riff) {
  const CommentLists comments{fields, more};
  if (!riff) {
    StreamWithAddedFields(encoded, output, comments);
    return;
  }
  // The whole wrapper is read back first, so it can be written over from its start.
  const std::vector<std::uint8_t> bytes = ReadBack(encoded);
  if (&encoded == &output)
    output.Seek(0, SeekOrigin::Begin);
  WriteRiffWithComments(bytes, comments, [&](std::span<const std::uint8_t> piece) {
    output.WriteAll(piece.data(), piece.size());
  });
}

}  // namespace player
