#include "ogg_seed.h"

#include <cmath>
#include <cstdlib>

#include <vorbis/vorbisenc.h>

namespace fuzz {
namespace {

void Append(std::vector<std::uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> EncodeOggVorbis(int channels, long rate, int frames,
                                          const std::vector<std::string>& comments) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0)
    std::abort();
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  for (const std::string& text : comments)
    vorbis_comment_add(&comment, text.c_str());
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5EED);

  std::vector<std::uint8_t> out;
  ogg_packet headers[3];
  vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
  for (ogg_packet& header : headers)
    ogg_stream_packetin(&stream, &header);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0)
    Append(out, page);

  for (int done = 0; done <= frames;) {
    const int count = std::min(1024, frames - done);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int c = 0; c < channels; ++c)
        for (int i = 0; i < count; ++i)
          buffer[c][i] = 0.3f * std::sin(static_cast<float>(done + i) * 0.05f * (c + 1));
    }
    vorbis_analysis_wrote(&dsp, count);
    done += count > 0 ? count : 1;
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0)
          Append(out, page);
      }
    }
  }
  while (ogg_stream_flush(&stream, &page) != 0)
    Append(out, page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace fuzz
