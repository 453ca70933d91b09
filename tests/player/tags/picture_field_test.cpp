/*
 * Checks how an image becomes a METADATA_BLOCK_PICTURE comment and how the type is read back out
 * of one. The value is base64 over a binary block, so the helpers here undo both layers on their
 * own: FromBase64 gives the bytes and ReadBlock splits them into a Block. The fixture puts image
 * bytes into a scratch file for PictureFieldOf, while the plain tests hand a Picture straight to
 * PictureField.
 */
#include "tags/picture_field.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/input_error.h"
#include "player/wav_bytes.h"

namespace {

using playertest::Bytes;

// Collects six bits per digit and puts out a byte whenever eight are waiting. For "+/8=" the
// digits 62 and 63 give 0xFB with four bits left over, and 60 completes 0xFF; the two bits left at
// '=' are padding and are dropped. The text must hold standard digits only, since find gives npos
// for others.
Bytes FromBase64(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes out;
  std::uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=')
      break;
    group = (group << 6) | static_cast<std::uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(group >> bits));
    }
  }
  return out;
}

// The picture block's fields, read back in their big-endian order.
struct Block {
  std::uint32_t type = 0;
  std::string mime, description;
  std::uint32_t width = 0, height = 0, depth = 0, colors = 0;
  Bytes data;
};

// Both lambdas move the shared position, so the calls must follow the block's layout exactly. A
// number cut off by the end makes bytes.at throw.
Block ReadBlock(const Bytes& bytes) {
  std::size_t at = 0;
  auto u32 = [&] {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value = (value << 8) | bytes.at(at++);
    return value;
  };
  auto text = [&] {
    const std::uint32_t length = u32();
    std::string value(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    return value;
  };
  Block block;
  block.type = u32();
  block.mime = text();
  block.description = text();
  block.width = u32();
  block.height = u32();
  block.depth = u32();
  block.colors = u32();
  const std::uint32_t length = u32();
  // Takes all that remains instead of `length` bytes, so the check below fails for missing and for
  // surplus bytes alike.
  block.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  EXPECT_EQ(block.data.size(), length);
  return block;
}

class PictureFile : public testing::Test {
 protected:
  std::string Write(const Bytes& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is handed out.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path_;
  }
  void TearDown() override { std::filesystem::remove(path_); }
  // The process id keeps test processes that run side by side off each other's file.
  std::string path_ =
      (std::filesystem::temp_directory_path() / ("picture_field_test." + std::to_string(getpid())))
          .string();
};

TEST_F(PictureFile, BecomesAFrontCoverWithTheSizeItsHeaderGives) {
  // IHDR gives 0x012C = 300 by 0xC8 = 200; 8 bits in each of the four channels of colour type 6
  // make the depth 32.
  const Bytes png = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                     13,   'I',  'H', 'D', 'R',  0,    0,    0x01, 0x2C, 0, 0,
                     0,    0xC8, 8,   6,   0,    0,    0,    1,    2,    3, 4};
  // A JPEG whose frame header follows an application segment: 640 x 480, 8 bits, 3 components.
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4,    'J', 'F', 0xFF, 0xC0, 0, 17,   8, 0x01,
                      0xE0, 0x02, 0x80, 3,    1, 0x22, 0,   2,   0x11, 1,    3, 0x11, 1};
  // Sizes are little-endian here: 0x0020 = 32 by 0x0010 = 16. The low three bits of 0xF7 are 7,
  // which means 2^(7+1) = 256 colours.
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x20, 0x00, 0x10, 0x00, 0xF7, 0, 0};
  struct Case {
    const char* what;
    Bytes bytes;
    std::string mime;
    std::uint32_t width, height, depth, colors;
  };
  // The GIF's global colour table holds 256 colours.
  const Case cases[] = {
      {"png", png, "image/png", 300, 200, 32, 0},
      {"jpeg", jpeg, "image/jpeg", 640, 480, 24, 0},
      {"gif", gif, "image/gif", 32, 16, 8, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const player::CommentField field = player::PictureFieldOf(Write(c.bytes));
    EXPECT_EQ(field.name, "METADATA_BLOCK_PICTURE");
    const Block block = ReadBlock(FromBase64(field.value));
    EXPECT_EQ(block.type, 3u);
    EXPECT_EQ(block.mime, c.mime);
    EXPECT_EQ(block.description, "");
    EXPECT_EQ(block.width, c.width);
    EXPECT_EQ(block.height, c.height);
    EXPECT_EQ(block.depth, c.depth);
    EXPECT_EQ(block.colors, c.colors);
    EXPECT_EQ(block.data, c.bytes);
  }
}

TEST_F(PictureFile, ThatIsNoImageIsRefused) {
  // The last one starts as a PNG does but ends before its signature is complete.
  for (const Bytes& bytes : {Bytes{}, Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes{0x89, 'P', 'N', 'G'}}) {
    EXPECT_THROW(player::PictureFieldOf(Write(bytes)), player::InputError);
  }
}

// Blocks that end with every length of the last base64 group, in the standard alphabet.
TEST(PictureField, EncodesTheBlockInStandardBase64) {
  const std::uint8_t one[] = {0xFB};
  const std::uint8_t two[] = {0xFB, 0xFF};
  const std::uint8_t three[] = {0xFB, 0xFF, 0x00};
  player::Picture picture;
  picture.mimeType = "image/png";
  for (std::span<const std::uint8_t> data :
       {std::span<const std::uint8_t>(one), std::span<const std::uint8_t>(two),
        std::span<const std::uint8_t>(three)}) {
    picture.data = data;
    const std::string value = player::PictureField(picture).value;
    // The block has 41 bytes before the image data, so one, two and three data bytes make 42, 43
    // and 44: no padding, "==" and "=".
    EXPECT_EQ(value.size() % 4, 0u);
    EXPECT_EQ(value.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(ReadBlock(FromBase64(value)).data, Bytes(data.begin(), data.end()));
  }
  // As Python's base64 module encodes the same block.
  picture.data = two;
  EXPECT_EQ(player::PictureField(picture).value,
            "AAAAAwAAAAlpbWFnZS9wbmcAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAL7/w==");
}

TEST(PictureField, TellsTheTypeOfAWholeBlockOnly) {
  const std::vector<std::uint8_t> image = {1, 2, 3, 4, 5};
  player::Picture picture;
  picture.type = 4;
  picture.mimeType = "image/png";
  picture.description = "back";
  picture.data = image;
  const std::string block = player::PictureField(picture).value;
  EXPECT_EQ(player::PictureTypeOf(block), 4u);
  struct Case {
    const char* what;
    std::string value;
  };
  // The block is 50 bytes, so dropping the last four characters loses two of them: still valid
  // base64, but three image bytes where the length says five. The head alone decodes to 21 bytes
  // and stops before the width.
  const Case broken[] = {
      {"no base64", "garbage!"},
      {"cut short", block.substr(0, block.size() - 4)},
      {"a digit that is none", std::string(block).replace(8, 1, "*")},
      {"empty", ""},
      {"the head alone", "AAAAAwAAAAlpbWFnZS9wbmcAAAAA"},
  };
  for (const Case& c : broken)
    EXPECT_EQ(player::PictureTypeOf(c.value), std::nullopt) << c.what;
}

}  // namespace
