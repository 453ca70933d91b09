// Ogg Vorbis streams made with libvorbisenc alone, independent of the module, for the tests and
// the fuzzers' seeds. Kept in a header so that each user links libvorbis where its own link line
// puts it.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace support {

struct VorbisStreamSpec {
  int channels = 2;
  long rate = 44100;
  float quality = 0.3f;
  int frames = 0;
  int serial = 0;
  std::function<float(int channel, int frame)> sample;
  std::vector<std::string> comments;  // "KEY=value"
  // Encoders flush the header pages so audio starts on a page of its own; false lets the first
  // audio packets share the last header page.
  bool flushHeaders = true;
  // A comment header written here instead of libvorbis's, for sizes where libogg's packer, which
  // grows its buffer a few hundred bytes at a time, would take minutes under a sanitizer.
  std::vector<std::uint8_t> commentPacket;
};

// A comment header as the format lays it out: packet type, "vorbis", vendor, the fields, and the
// framing bit.
inline std::vector<std::uint8_t> CommentHeaderPacket(const std::string& vendor,
                                                     const std::vector<std::string>& fields) {
  std::vector<std::uint8_t> packet{0x03, 'v', 'o', 'r', 'b', 'i', 's'};
  auto put32 = [&packet](std::size_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      packet.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  auto putText = [&](const std::string& text) {
    put32(text.size());
    packet.insert(packet.end(), text.begin(), text.end());
  };
  putText(vendor);
  put32(fields.size());
  for (const std::string& field : fields)
    putText(field);
  packet.push_back(0x01);
  return packet;
}

// The whole stream, its last page marked as the end; empty when libvorbisenc refuses the set-up.
inline std::vector<std::uint8_t> EncodeVorbisStream(const VorbisStreamSpec& spec) {
  std::vector<std::uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, spec.channels, spec.rate, spec.quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  for (const std::string& text : spec.comments)
    vorbis_comment_add(&comment, text.c_str());
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, spec.serial);
  auto emit = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet headers[3];
  vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
  std::vector<std::uint8_t> commentPacket = spec.commentPacket;
  if (!commentPacket.empty()) {
    headers[1].packet = commentPacket.data();
    headers[1].bytes = static_cast<long>(commentPacket.size());
  }
  for (ogg_packet& header : headers)
    ogg_stream_packetin(&stream, &header);
  ogg_page page;
  while (spec.flushHeaders && ogg_stream_flush(&stream, &page))
    emit(page);
  bool ended = false;
  for (int done = 0; !ended;) {
    const int count = std::min(1024, spec.frames - done);
    if (count <= 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int c = 0; c < spec.channels; ++c) {
        for (int i = 0; i < count; ++i)
          buffer[c][i] = spec.sample(c, done + i);
      }
      vorbis_analysis_wrote(&dsp, count);
      done += count;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        // The end-of-stream packet makes the stream give out every page still held.
        while (!ended && ogg_stream_pageout(&stream, &page)) {
          emit(page);
          ended = ogg_page_eos(&page) != 0;
        }
      }
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace support
