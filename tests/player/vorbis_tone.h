// Ogg Vorbis streams made with libvorbisenc, independent of the module.
#pragma once

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "wav_bytes.h"

namespace playertest {

inline constexpr long kToneRate = 44100;
inline constexpr int kToneFrames = 4 * 44100;

// A four-second stereo tone. Encoders flush the header pages so audio starts on a page of its
// own; `flushHeaders` false lets the first audio packets share the last header page.
inline Bytes EncodeTone(const std::vector<std::string>& comments, bool flushHeaders = true) {
  vorbis_info info;
  vorbis_info_init(&info);
  EXPECT_EQ(vorbis_encode_init_vbr(&info, 2, kToneRate, 0.3f), 0);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  for (const std::string& text : comments)
    vorbis_comment_add(&comment, text.c_str());
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 4242);
  Bytes out;
  auto emit = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet headers[3];
  vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
  for (ogg_packet& header : headers)
    ogg_stream_packetin(&stream, &header);
  ogg_page page;
  while (flushHeaders && ogg_stream_flush(&stream, &page))
    emit(page);
  bool ended = false;
  for (int done = 0; !ended;) {
    const int count = std::min(1024, kToneFrames - done);
    if (count <= 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int i = 0; i < count; ++i) {
        buffer[0][i] = buffer[1][i] =
            static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * (done + i) / kToneRate));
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

}  // namespace playertest
