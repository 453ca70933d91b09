// The libvorbis and libogg steps both test encode loops share, from the set-up that libvorbisenc
// has accepted to the pages on a file. Header-only and free of project code, so a loop that must
// link nothing but the libraries it is built against can use it.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace encodeloop {

inline constexpr int kFramesPerRead = 1024;

// Each libvorbis and libogg object, cleared on every path out.
struct Library {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  bool infoReady = false, commentReady = false, dspReady = false, blockReady = false;
  bool streamReady = false;
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (streamReady)
      ogg_stream_clear(&stream);
    if (blockReady)
      vorbis_block_clear(&block);
    if (dspReady)
      vorbis_dsp_clear(&dsp);
    if (commentReady)
      vorbis_comment_clear(&comment);
    if (infoReady)
      vorbis_info_clear(&info);
  }
};

inline void Check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(what);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

inline void WritePage(std::FILE* out, const ogg_page& page) {
  Check(std::fwrite(page.header, 1, page.header_len, out) == std::size_t(page.header_len) &&
            std::fwrite(page.body, 1, page.body_len, out) == std::size_t(page.body_len),
        "cannot write the output");
}

// Everything after vorbis_encode_setup_init: an empty comment, the analysis state, one block and
// a stream with serial 1, so two loops' streams compare byte for byte.
inline void StartAnalysis(Library& lib) {
  vorbis_comment_init(&lib.comment);
  lib.commentReady = true;
  Check(vorbis_analysis_init(&lib.dsp, &lib.info) == 0, "vorbis_analysis_init failed");
  lib.dspReady = true;
  Check(vorbis_block_init(&lib.dsp, &lib.block) == 0, "vorbis_block_init failed");
  lib.blockReady = true;
  Check(ogg_stream_init(&lib.stream, 1) == 0, "ogg_stream_init failed");
  lib.streamReady = true;
}

inline void WriteHeaders(Library& lib, std::FILE* out) {
  ogg_packet identification, comment, setup;
  Check(vorbis_analysis_headerout(&lib.dsp, &lib.comment, &identification, &comment, &setup) == 0,
        "vorbis_analysis_headerout failed");
  ogg_stream_packetin(&lib.stream, &identification);
  ogg_stream_packetin(&lib.stream, &comment);
  ogg_stream_packetin(&lib.stream, &setup);
  ogg_page page;
  while (ogg_stream_flush(&lib.stream, &page) != 0)
    WritePage(out, page);
}

// Every block the samples written so far complete, as pages as soon as the stream gives them.
inline void WriteBlocks(Library& lib, std::FILE* out) {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(&lib.dsp, &lib.block) == 1) {
    Check(vorbis_analysis(&lib.block, nullptr) == 0, "vorbis_analysis failed");
    Check(vorbis_bitrate_addblock(&lib.block) == 0, "vorbis_bitrate_addblock failed");
    while (vorbis_bitrate_flushpacket(&lib.dsp, &packet) == 1) {
      ogg_stream_packetin(&lib.stream, &packet);
      while (ogg_stream_pageout(&lib.stream, &page) != 0)
        WritePage(out, page);
    }
  }
}

}  // namespace encodeloop
