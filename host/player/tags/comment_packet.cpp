/*
 * Converts between the bytes of a Vorbis comment header and its texts or fields. Parsing walks the
 * bytes with PacketReader, a cursor that returns nothing once the input runs short, so a truncated
 * packet gives no result at all, not a partial one. One path copies the texts whole, ready for
 * BuildCommentPacket to write again; the other looks at them in place and copies only those that
 * split into a usable name and a value.
 */
#include "comment_packet.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace player {
namespace {

constexpr std::array<std::uint8_t, 7> kCommentMagic = {3, 'v', 'o', 'r', 'b', 'i', 's'};

// Keeps at_ at or below bytes_.size(), so the subtractions in its checks cannot wrap. A failed
// text read may already have consumed the length word, so callers stop at the first failure.
class PacketReader {
 public:
  explicit PacketReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Skip(std::size_t count) {
    // Compares with what is left; at_ + count could overflow for a huge count.
    if (bytes_.size() - at_ < count)
      return false;
    at_ += count;
    return true;
  }
  std::optional<std::uint32_t> Word() {
    if (bytes_.size() - at_ < 4)
      return std::nullopt;
    std::uint32_t value = 0;
    // Lowest byte first in the stream, so it is read from the last: 05 01 00 00 gives 0x105, or
    // 261.
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | bytes_[at_ + static_cast<std::size_t>(i)];
    at_ += 4;
    return value;
  }
  std::optional<std::string> Text() {
    const auto length = Word();
    if (!length || bytes_.size() - at_ < *length)
      return std::nullopt;
    std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + *length));
    at_ += *length;
    return text;
  }
  // The next text in place, without a copy.
  std::optional<std::string_view> TextView() {
    const auto length = Word();
    if (!length || bytes_.size() - at_ < *length)
      return std::nullopt;
    // Points into the caller's bytes and is valid only as long as they are.
    std::string_view text(reinterpret_cast<const char*>(bytes_.data() + at_), *length);
    at_ += *length;
    return text;
  }
  std::span<const std::uint8_t> Rest() const { return bytes_.subspan(at_); }
  std::optional<std::uint8_t> Byte() {
    if (at_ >= bytes_.size())
      return std::nullopt;
    return bytes_[at_++];
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
  PutWord(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::optional<CommentPacket> ParseCommentPacket(std::span<const std::uint8_t> packet) {
  if (packet.size() < kCommentMagic.size() ||
      !std::equal(kCommentMagic.begin(), kCommentMagic.end(), packet.begin()))
    return std::nullopt;
  PacketReader reader(packet);
  reader.Skip(kCommentMagic.size());
  CommentPacket parsed;
  auto vendor = reader.Text();
  auto count = reader.Word();
  if (!vendor || !count)
    return std::nullopt;
  parsed.vendor = std::move(*vendor);
  // The count is not used to reserve memory: each text takes at least its four length bytes, so an
  // inflated count fails where the bytes end.
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto text = reader.Text();
    if (!text)
      return std::nullopt;
    parsed.comments.push_back(std::move(*text));
  }
  const auto framing = reader.Byte();
  // Only the lowest bit counts: 3 passes, 2 does not. Bytes after this one are ignored.
  if (!framing || (*framing & 1) == 0)
    return std::nullopt;
  return parsed;
}

std::vector<std::uint8_t> BuildCommentPacket(const CommentPacket& packet) {
  std::vector<std::uint8_t> out(kCommentMagic.begin(), kCommentMagic.end());
  PutText(out, packet.vendor);
  PutWord(out, static_cast<std::uint32_t>(packet.comments.size()));
  for (const std::string& comment : packet.comments)
    PutText(out, comment);
  // The framing byte, whose low bit both packet readers demand.
  out.push_back(1);
  return out;
}

std::optional<CommentFields> FieldsOfCommentList(std::span<const std::uint8_t> list,
                                                 std::span<const std::uint8_t>* rest) {
  PacketReader reader(list);
  const auto vendor = reader.TextView();
  const auto count = reader.Word();
  if (!vendor || !count)
    return std::nullopt;
  CommentFields fields;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto text = reader.TextView();
    if (!text)
      return std::nullopt;
    // Splits at the first '=', so "A=b=c" becomes name "A" and value "b=c".
    const std::size_t equals = text->find('=');
    if (equals == std::string_view::npos || !IsFieldName(text->substr(0, equals)))
      continue;
    fields.push_back({std::string(text->substr(0, equals)), std::string(text->substr(equals + 1))});
  }
  // Reached only on success; after a failure the caller's span is unchanged.
  if (rest != nullptr)
    *rest = reader.Rest();
  return fields;
}

std::optional<CommentFields> FieldsOfCommentPacket(std::span<const std::uint8_t> packet) {
  if (packet.size() < kCommentMagic.size() ||
      !std::equal(kCommentMagic.begin(), kCommentMagic.end(), packet.begin()))
    return std::nullopt;
  std::span<const std::uint8_t> rest;
  std::optional<CommentFields> fields =
      FieldsOfCommentList(packet.subspan(kCommentMagic.size()), &rest);
  // The list reader stops before the framing byte, so it is the first of the rest.
  if (!fields || rest.empty() || (rest.front() & 1) == 0)
    return std::nullopt;
  return fields;
}

CommentFields FieldsOfComments(const std::vector<std::string>& comments) {
  CommentFields fields;
  for (const std::string& comment : comments) {
    // Must split as FieldsOfCommentList does, or the two paths would give different fields for one
    // header.
    const std::size_t equals = comment.find('=');
    if (equals == std::string::npos || !IsFieldName(comment.substr(0, equals)))
      continue;
    fields.push_back({comment.substr(0, equals), comment.substr(equals + 1)});
  }
  return fields;
}

}  // namespace player
