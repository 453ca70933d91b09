/*
 * Turns images and ready-made picture blocks into base64 comment fields, and reads the picture
 * type back out of such a field. An image's opening bytes select the parser that fills in MIME
 * type, dimensions, depth and palette size. PictureField lays these out as big-endian numbers and
 * length-prefixed texts ahead of the image bytes, encoding as it goes. PictureTypeOf walks the
 * same layout, so a change to the order or width of a value must be made on both sides.
 */
#include "tags/picture_field.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "formats/input_error.h"
#include "formats/whole_file.h"

namespace player {
namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
  Put32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Base64 written as bytes arrive, so a picture's block is never put together in one piece.
class Base64Writer {
 public:
  // Rounds up to whole groups: 4 bytes in total give (4 + 2) / 3 * 4 = 8 characters.
  explicit Base64Writer(std::size_t total) { out_.reserve((total + 2) / 3 * 4); }

  void Add(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) {
      // A group left unfinished by one call is completed by the next, so the way the bytes are
      // split between calls does not affect the text.
      group_[held_++] = byte;
      if (held_ == 3) {
        Put(3);
        held_ = 0;
      }
    }
  }
  // Called once, after the last Add, since it moves the text out. A leftover group is filled with
  // zero bits and marked with '=': the single byte 0x4D becomes "TQ==".
  std::string Finish() {
    if (held_ > 0) {
      for (std::size_t i = held_; i < 3; ++i)
        group_[i] = 0;
      Put(held_);
    }
    return std::move(out_);
  }

 private:
  void Put(std::size_t count) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::uint32_t group =
        std::uint32_t{group_[0]} << 16 | std::uint32_t{group_[1]} << 8 | group_[2];
    out_.push_back(kDigits[(group >> 18) & 63]);
    out_.push_back(kDigits[(group >> 12) & 63]);
    out_.push_back(count > 1 ? kDigits[(group >> 6) & 63] : '=');
    out_.push_back(count > 2 ? kDigits[group & 63] : '=');
  }

  std::string out_;
  std::uint8_t group_[3] = {};
  std::size_t held_ = 0;
};

// The caller has checked that `at + count` lies within `bytes`; a count above 4 would push the
// first bytes out of the value.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i)
    value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Samples per pixel of each PNG colour type.
unsigned PngChannels(std::uint8_t colorType) {
  switch (colorType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

bool ReadPng(std::span<const std::uint8_t> bytes, Picture& picture) {
  constexpr std::array<std::uint8_t, 8> kMagic = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 26 bytes reach through the colour type at offset 25: 8 of magic, 8 of chunk length and name,
  // then width, height, bit depth and colour type.
  if (!StartsWith(bytes, kMagic) || bytes.size() < 26)
    return false;
  picture.mimeType = "image/png";
  picture.width = BigEndian(bytes, 16, 4);
  picture.height = BigEndian(bytes, 20, 4);
  // Bits per pixel: 8 bits a sample in colour type 6 gives 8 * 4 = 32.
  picture.colorDepth = bytes[24] * PngChannels(bytes[25]);
  // An indexed picture's palette (PLTE) follows the header chunk, three bytes a colour.
  if (bytes[25] == 3 && bytes.size() >= 41 && std::memcmp(bytes.data() + 37, "PLTE", 4) == 0)
    picture.colors = BigEndian(bytes, 33, 4) / 3;
  return true;
}

// The frame header (SOFn) holds the size; the markers before it are skipped by their lengths.
bool ReadJpeg(std::span<const std::uint8_t> bytes, Picture& picture) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
    return false;
  picture.mimeType = "image/jpeg";
  std::size_t at = 2;
  // The bound covers the furthest byte read below, the component count at `at + 9`. If no frame
  // header turns up, the file still counts as a JPEG and its dimensions stay as they were.
  while (at + 9 < bytes.size() && bytes[at] == 0xFF) {
    const std::uint8_t marker = bytes[at + 1];
    // C4, C8 and CC lie in the SOFn range but are no frame headers.
    const bool frameHeader =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      picture.height = BigEndian(bytes, at + 5, 2);
      picture.width = BigEndian(bytes, at + 7, 2);
      picture.colorDepth = bytes[at + 4] * static_cast<std::uint32_t>(bytes[at + 9]);
      break;
    }
    // The stored length counts its own two bytes but not the marker's, hence the 2.
    at += 2 + BigEndian(bytes, at + 2, 2);
  }
  return true;
}

bool ReadGif(std::span<const std::uint8_t> bytes, Picture& picture) {
  constexpr std::array<std::uint8_t, 3> kMagic = {'G', 'I', 'F'};
  if (!StartsWith(bytes, kMagic) || bytes.size() < 11)
    return false;
  picture.mimeType = "image/gif";
  // GIF stores its sizes low byte first, unlike PNG and JPEG.
  picture.width = bytes[6] | (std::uint32_t{bytes[7]} << 8);
  picture.height = bytes[8] | (std::uint32_t{bytes[9]} << 8);
  picture.colorDepth = (bytes[10] & 7u) + 1;
  // A GIF's global colour table, where it has one, holds 2^(n+1) colours.
  if ((bytes[10] & 0x80) != 0)
    picture.colors = 1u << ((bytes[10] & 7u) + 1);
  return true;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// The decoded size of standard base64 text; nothing when it is none.
std::optional<std::size_t> Base64Size(std::string_view text) {
  if (text.size() % 4 != 0)
    return std::nullopt;
  std::size_t padding = 0;
  // At most two '=' count as padding; a third fails the digit check below.
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
    ++padding;
  for (std::size_t i = 0; i + padding < text.size(); ++i) {
    if (Base64Digit(text[i]) < 0)
      return std::nullopt;
  }
  // "TQ==" gives 4 / 4 * 3 - 2 = 1. Empty text passes with size 0.
  return text.size() / 4 * 3 - padding;
}

// The first `count` bytes that valid base64 text of `size` bytes decodes to; only those, so a
// large picture is never decoded to read its head.
std::vector<std::uint8_t> Base64Head(std::string_view text, std::size_t size, std::size_t count) {
  count = std::min(count, size);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(count + 2);
  // Whole groups are decoded, so up to two bytes too many arrive and are cut off below: a count of
  // 8 takes three groups, 9 bytes. Padding decodes as zero bits.
  for (std::size_t i = 0; bytes.size() < count; i += 4) {
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k)
      group = group << 6 | static_cast<std::uint32_t>(std::max(0, Base64Digit(text[i + k])));
    for (std::size_t k = 0; k < 3; ++k)
      bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * k)));
  }
  bytes.resize(count);
  return bytes;
}

}  // namespace

std::optional<std::uint32_t> PictureTypeOf(std::string_view value) {
  const std::optional<std::size_t> size = Base64Size(value);
  if (!size)
    return std::nullopt;
  // The type, the MIME type and the description with their sizes, four more sizes, then the
  // picture itself.
  std::size_t at = 4;
  for (int text = 0; text < 2; ++text) {
    // `at` stands at a text's length. With "image/png" and no description it goes from 4 to 17 to
    // 21.
    const std::vector<std::uint8_t> head = Base64Head(value, *size, at + 4);
    if (head.size() < at + 4)
      return std::nullopt;
    const std::uint64_t length = BigEndian(head, at, 4);
    // Compared by subtraction, which cannot wrap because the head just read proves `at + 4` bytes
    // exist; a huge length is refused before it is added to `at`.
    if (*size - at - 4 < length)
      return std::nullopt;
    at += 4 + static_cast<std::size_t>(length);
  }
  const std::vector<std::uint8_t> head = Base64Head(value, *size, at + 20);
  // The last of the five numbers is the data size, and it must account for every remaining byte,
  // or the value is not taken as a picture.
  if (head.size() < at + 20 || BigEndian(head, at + 16, 4) != *size - at - 20)
    return std::nullopt;
  return BigEndian(head, 0, 4);
}

CommentField PictureField(const Picture& picture) {
  std::vector<std::uint8_t> head;
  Put32(head, picture.type);
  PutText(head, picture.mimeType);
  PutText(head, picture.description);
  Put32(head, picture.width);
  Put32(head, picture.height);
  Put32(head, picture.colorDepth);
  Put32(head, picture.colors);
  Put32(head, static_cast<std::uint32_t>(picture.data.size()));
  Base64Writer text(head.size() + picture.data.size());
  text.Add(head);
  text.Add(picture.data);
  return {kPictureFieldName, text.Finish()};
}

CommentField PictureBlockField(std::span<const std::uint8_t> block) {
  Base64Writer text(block.size());
  text.Add(block);
  return {kPictureFieldName, text.Finish()};
}

bool DescribeImage(std::span<const std::uint8_t> bytes, Picture& picture) {
  // Each parser checks the signature before it writes to `picture`, so a failed attempt leaves
  // nothing behind for the next.
  return ReadPng(bytes, picture) || ReadJpeg(bytes, picture) || ReadGif(bytes, picture);
}

CommentField PictureFieldOf(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  Picture picture;
  if (!DescribeImage(bytes, picture))
    throw InputError("--picture " + path + ": not a PNG, JPEG or GIF image");
  picture.data = bytes;
  return PictureField(picture);
}

}  // namespace player
