/*
 * Finds the data chunk of a RIFF file from its first 64 KiB and reads the Ogg comments from where
 * that chunk's body starts.
 */
#include "wrapped_ogg_tags.h"

#include <vector>

#include "comment_packet.h"
#include "formats/riff_chunks.h"
#include "native_comments.h"
#include "system/files.h"

namespace player {
namespace {

constexpr std::size_t kHeadRead = 64 * 1024;
// Pictures make comment headers large, but not this large; a damaged file stops here.
constexpr std::uint64_t kMostRead = std::uint64_t{1} << 32;

std::optional<CommentFields> ReadFields(File& file) {
  std::vector<std::uint8_t> head(kHeadRead);
  // Cut to the bytes really read, so a short file's zero filling is not parsed as chunks.
  head.resize(file.Read(head.data(), head.size()));
  const std::optional<RiffLayout> layout = ReadRiffLayout(head);
  const RiffChunk* data = layout ? layout->Find("data") : nullptr;
  if (data == nullptr)
    return std::nullopt;
  // The head read has moved the file position, so go back to the body's absolute offset.
  file.Seek(static_cast<std::int64_t>(data->bodyOffset), SeekOrigin::Begin);
  return ReadOggCommentFields(file, kMostRead);
}

}  // namespace

std::optional<CommentFields> ReadWrappedOggFields(const std::string& path) {
  try {
    File file = File::OpenForReading(path);
    return ReadFields(file);
  } catch (const FileError&) {
    // A file error gives the same answer as a file without a data chunk.
    return std::nullopt;
  }
}

}  // namespace player
