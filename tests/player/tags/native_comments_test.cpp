// The comments of the Ogg codecs that store them as Vorbis does (Opus in its OpusTags packet,
// Speex in its second packet, FLAC in its VORBIS_COMMENT block) come out as stored: in their
// order, names as written, empty values kept, and only what describes the old encoding left out.
// The streams are made here, headers and one audio packet, which is all a tag reader looks at.
#include "native_comments.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tags/input_fields.h"
#include "tags/picture_field.h"

namespace player {
void PrintTo(const CommentField& field, std::ostream* out) {
  *out << field.name << "=" << field.value.substr(0, 24);
}
}  // namespace player

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using player::CommentField;
using player::CommentFields;

void Append(Bytes& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}
void Le32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}
void Be(Bytes& bytes, std::uint32_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The comment list every one of these codecs shares: vendor, count, then each text.
Bytes CommentList(const std::vector<std::string>& texts) {
  Bytes list;
  Le32(list, 8);
  Append(list, "a vendor");
  Le32(list, static_cast<std::uint32_t>(texts.size()));
  for (const std::string& text : texts) {
    Le32(list, static_cast<std::uint32_t>(text.size()));
    Append(list, text);
  }
  return list;
}

// A FLAC PICTURE block's body: a 1x1 PNG's worth of bytes, described.
Bytes PictureBlock() {
  Bytes block;
  Be(block, 3, 4);
  Be(block, 9, 4);
  Append(block, "image/png");
  Be(block, 0, 4);
  for (std::uint32_t value : {1u, 1u, 24u, 0u})
    Be(block, value, 4);
  Be(block, 4, 4);
  Append(block, "\x89PNG");
  return block;
}

struct Codec {
  const char* name;
  // The header packets of a stream whose comments are `list`.
  std::function<std::vector<Bytes>(const Bytes& list)> headers;
  Bytes audio;
};

Bytes OpusHead() {
  Bytes head;
  Append(head, "OpusHead");
  head.insert(head.end(), {1, 1, 0x38, 0x01});
  Le32(head, 48000);
  head.insert(head.end(), {0, 0, 0});
  return head;
}

Bytes SpeexHead() {
  Bytes head;
  Append(head, "Speex   ");
  Append(head, std::string("1.2.1") + std::string(15, '\0'));
  // version id, header size, rate, mode, mode version, channels, bitrate, frame size, VBR,
  // frames per packet, extra headers, two reserved
  for (std::uint32_t value : {1u, 80u, 16000u, 1u, 4u, 1u, ~0u, 320u, 0u, 1u, 0u, 0u, 0u})
    Le32(head, value);
  return head;
}

Bytes FlacHead(int headerPackets) {
  Bytes head{0x7F};
  Append(head, "FLAC");
  head.insert(head.end(), {1, 0});
  Be(head, static_cast<std::uint32_t>(headerPackets), 2);
  Append(head, "fLaC");
  // STREAMINFO: blocks of 4096 samples, 16 kHz, mono, 16 bits, 8000 samples.
  head.insert(head.end(), {0x00, 0, 0, 34});
  Be(head, 4096, 2);
  Be(head, 4096, 2);
  Be(head, 0, 3);
  Be(head, 0, 3);
  head.insert(head.end(), {0x03, 0xE8, 0x00, 0xF0, 0, 0, 0x1F, 0x40});
  head.resize(head.size() + 16);
  return head;
}

Bytes FlacBlock(int type, bool last, const Bytes& body) {
  Bytes block{static_cast<std::uint8_t>(type | (last ? 0x80 : 0))};
  Be(block, static_cast<std::uint32_t>(body.size()), 3);
  block.insert(block.end(), body.begin(), body.end());
  return block;
}

const Codec kCodecs[] = {
    {"Opus",
     [](const Bytes& list) {
       Bytes tags;
       Append(tags, "OpusTags");
       tags.insert(tags.end(), list.begin(), list.end());
       return std::vector<Bytes>{OpusHead(), tags};
     },
     {0xF8, 0xFF, 0xFE}},
    {"Speex",
     [](const Bytes& list) {
       return std::vector<Bytes>{SpeexHead(), list};
     },
     Bytes(40, 0x5A)},
    {"Ogg FLAC",
     [](const Bytes& list) {
       return std::vector<Bytes>{FlacHead(2), FlacBlock(4, false, list),
                                 FlacBlock(6, true, PictureBlock())};
     },
     {0xFF, 0xF8, 0x69, 0x08, 0x00, 0x0F, 0xA0}},
};

// Headers each on pages of their own, as every encoder writes them, then the audio.
Bytes OggStream(const std::vector<Bytes>& packets) {
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5EED);
  Bytes file;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(packets[i].data());
    packet.bytes = static_cast<long>(packets[i].size());
    packet.b_o_s = i == 0;
    packet.e_o_s = i + 1 == packets.size();
    packet.granulepos = i + 1 == packets.size() ? 320 : 0;
    packet.packetno = static_cast<ogg_int64_t>(i);
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
      file.insert(file.end(), page.header, page.header + page.header_len);
      file.insert(file.end(), page.body, page.body + page.body_len);
    }
  }
  ogg_stream_clear(&stream);
  return file;
}

class NativeComments : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("native-comments-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const Codec& codec, const Bytes& list) {
    std::vector<Bytes> packets = codec.headers(list);
    packets.push_back(codec.audio);
    return Write(OggStream(packets));
  }
  std::string Write(const Bytes& bytes) {
    const std::string path = (folder_ / "in.ogg").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  fs::path folder_;
};

TEST_F(NativeComments, KeepOrderSpellingAndEmptyValuesOfEveryCodec) {
  const std::uint8_t image[] = {0x89, 'P', 'N', 'G'};
  player::Picture picture;
  picture.mimeType = "image/png";
  picture.data = image;
  const CommentField inComments = player::PictureField(picture);
  const std::string pictureText = inComments.name + "=" + inComments.value;
  const std::vector<std::string> stored{"TITLE=T",
                                        "ARTIST=One",
                                        "ENCODER=Lavf59.27.100",
                                        "ALBUMARTIST=Band",
                                        "ARTIST=Two",
                                        "lowercase=x",
                                        "EMPTY=",
                                        pictureText,
                                        "no field",
                                        "encoded by=an old stamp",
                                        "ENCODED-BY=A Person",
                                        "LENGTH=500",
                                        "ENCODER_OPTIONS=-q 5",
                                        "Date=2001"};
  const CommentFields kept{{"TITLE", "T"},    {"ARTIST", "One"},          {"ALBUMARTIST", "Band"},
                           {"ARTIST", "Two"}, {"lowercase", "x"},         {"EMPTY", ""},
                           inComments,        {"ENCODED-BY", "A Person"}, {"Date", "2001"}};
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.name);
    const std::string path = Write(codec, CommentList(stored));
    CommentFields expected = kept;
    // FLAC keeps pictures in blocks of their own, which follow the texts.
    if (std::string(codec.name) == "Ogg FLAC")
      expected.push_back(player::PictureBlockField(PictureBlock()));
    EXPECT_EQ(player::InputFields(path, {}, "UTF-8").fields, expected);
  }
}

// A damaged comment packet is no list of comments: no length may lead the reader past its end.
TEST_F(NativeComments, RefuseCommentPacketsWhoseLengthsPassTheirEnd) {
  const Bytes whole = CommentList({"TITLE=T", "ARTIST=A"});
  struct Damage {
    const char* what;
    std::function<Bytes()> list;
  };
  const Damage damages[] = {
      {"empty", [] { return Bytes{}; }},
      {"vendor longer than the packet",
       [&] {
         Bytes list = whole;
         list[3] = 0x7F;
         return list;
       }},
      {"more texts counted than held",
       [&] {
         Bytes list = whole;
         list[12] = 3;
         return list;
       }},
      {"a text longer than the packet",
       [&] {
         Bytes list = whole;
         list[16] = 0xFF;
         list[19] = 0xFF;
         return list;
       }},
      {"cut inside the last text", [&] { return Bytes(whole.begin(), whole.end() - 3); }},
  };
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.name);
    ASSERT_TRUE(player::ReadNativeComments(Write(codec, whole)));
    for (const Damage& damage : damages) {
      SCOPED_TRACE(damage.what);
      EXPECT_FALSE(player::ReadNativeComments(Write(codec, damage.list())));
    }
  }
  // FLAC's block length says where the list ends, and may say too much too.
  Bytes block = FlacBlock(4, true, whole);
  block[1] = 0x10;
  EXPECT_FALSE(player::ReadNativeComments(Write(OggStream({FlacHead(1), block, {0xFF, 0xF8}}))));
}

}  // namespace
