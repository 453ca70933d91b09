// Reading back what an encoding pass wrote: the Ogg pages as libogg sees them, the audio as
// libvorbisfile decodes it, and the RIFF wrapping around them.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace oggread {

// Holds plain numbers and no pointer into libogg's buffer, so the list stays valid after Pages
// clears the sync state.
struct PageInfo {
  bool bos;
  bool eos;
  // Position at the end of the last packet finished on this page, or -1 when no packet ends here.
  std::int64_t granule;
  int serial;
  int packetsEnded;  // packets whose last segment is on this page
  std::size_t bytes;
};

// Every whole page in `bytes`, in order.
inline std::vector<PageInfo> Pages(const std::vector<std::uint8_t>& bytes) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
  if (!bytes.empty())
    std::memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
  std::vector<PageInfo> pages;
  ogg_page page;
  // The call gives 1 for a page, 0 when the remaining bytes do not make a whole one and -1 when it
  // had to skip bytes, so the list ends at the first gap or cut page.
  while (ogg_sync_pageout(&sync, &page) == 1) {
    pages.push_back(PageInfo{ogg_page_bos(&page) != 0, ogg_page_eos(&page) != 0,
                             ogg_page_granulepos(&page), ogg_page_serialno(&page),
                             ogg_page_packets(&page),
                             static_cast<std::size_t>(page.header_len + page.body_len)});
  }
  ogg_sync_clear(&sync);
  return pages;
}

inline std::size_t TotalBytes(const std::vector<PageInfo>& pages) {
  std::size_t total = 0;
  for (const PageInfo& page : pages)
    total += page.bytes;
  return total;
}

struct Decoded {
  bool opened = false;
  int channels = 0;
  long rate = 0;
  long nominalBitrate = 0;
  int serial = -1;
  std::vector<std::string> comments;
  // Per Vorbis channel, every decoded sample.
  std::vector<std::vector<float>> samples;
};

namespace detail {

// A read position over memory the caller owns. Read and Seek keep position between 0 and size, so
// the subtraction in Read cannot wrap.
struct Cursor {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

// Like fread, the result counts whole items, not bytes: with 10 bytes left, a request for 3 items
// of 4 copies 10 bytes, moves to the end and returns 2.
inline std::size_t Read(void* out, std::size_t size, std::size_t count, void* source) {
  auto* cursor = static_cast<Cursor*>(source);
  std::size_t bytes = std::min(size * count, cursor->size - cursor->position);
  std::memcpy(out, cursor->data + cursor->position, bytes);
  cursor->position += bytes;
  return size == 0 ? 0 : bytes / size;
}

// A target exactly at the end is accepted, since seeking there and calling Tell is how the length
// is found. A target outside the data returns -1 and leaves the position alone.
inline int Seek(void* source, ogg_int64_t offset, int whence) {
  auto* cursor = static_cast<Cursor*>(source);
  std::int64_t base = whence == SEEK_SET   ? 0
                      : whence == SEEK_CUR ? static_cast<std::int64_t>(cursor->position)
                                           : static_cast<std::int64_t>(cursor->size);
  std::int64_t target = base + offset;
  if (target < 0 || target > static_cast<std::int64_t>(cursor->size))
    return -1;
  cursor->position = static_cast<std::size_t>(target);
  return 0;
}

inline long Tell(void* source) {
  return static_cast<long>(static_cast<Cursor*>(source)->position);
}

}  // namespace detail

// Decodes an Ogg Vorbis stream held in memory with libvorbisfile.
inline Decoded Decode(const std::uint8_t* data, std::size_t size) {
  Decoded result;
  detail::Cursor cursor{data, size, 0};
  // There is no close callback because the cursor lives in this stack frame and the bytes belong
  // to the caller.
  ov_callbacks callbacks{detail::Read, detail::Seek, nullptr, detail::Tell};
  OggVorbis_File file;
  // A failed open has already released libvorbisfile's own state, so no ov_clear is due, and the
  // caller gets the defaults.
  if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) != 0)
    return result;
  result.opened = true;
  const vorbis_info* info = ov_info(&file, -1);
  result.channels = info->channels;
  result.rate = info->rate;
  result.nominalBitrate = info->bitrate_nominal;
  result.serial = ov_serialnumber(&file, -1);
  const vorbis_comment* comment = ov_comment(&file, -1);
  for (int i = 0; i < comment->comments; ++i)
    result.comments.emplace_back(comment->user_comments[i]);
  result.samples.resize(static_cast<std::size_t>(result.channels));
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // pcm points at the decoder's own buffers, which the next call may overwrite, so the samples
    // are copied at once. 1024 is an upper limit, not a promise.
    long frames = ov_read_float(&file, &pcm, 1024, &section);
    // Zero is the end and a negative value an error. Both keep the samples gathered so far.
    if (frames <= 0)
      break;
    for (int ch = 0; ch < result.channels; ++ch)
      result.samples[static_cast<std::size_t>(ch)].insert(
          result.samples[static_cast<std::size_t>(ch)].end(), pcm[ch], pcm[ch] + frames);
  }
  ov_clear(&file);
  return result;
}

inline Decoded Decode(const std::vector<std::uint8_t>& bytes) {
  return Decode(bytes.data(), bytes.size());
}

// The caller must ensure four bytes exist at the offset. The top byte is widened first because
// 0x80 or more shifted by 24 does not fit an int. Bytes 40 42 0F 00 give 1000000.
inline std::uint32_t Le32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | bytes[offset + 1] << 8 |
         bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

inline std::uint16_t Le16At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::string TextAt(const std::vector<std::uint8_t>& bytes, std::size_t offset,
                          std::size_t length) {
  if (offset + length > bytes.size())
    return {};
  return std::string(bytes.begin() + static_cast<long>(offset),
                     bytes.begin() + static_cast<long>(offset + length));
}

// The fields of the RIFF header that come from the pass.
struct RiffHeader {
  std::string riff;
  std::uint16_t formatTag;
  std::uint16_t channels;
  std::uint32_t rate;
  std::uint32_t frames;
  std::uint32_t dataSize;
};

// 12 bytes of RIFF and WAVE, 8 + 26 of format chunk, 12 of fact chunk and the 8 that open the data
// chunk.
inline constexpr std::size_t kRiffHeaderSize = 66;

inline RiffHeader ReadRiffHeader(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kRiffHeaderSize)
    return RiffHeader{};
  return RiffHeader{TextAt(bytes, 0, 4), Le16At(bytes, 20), Le16At(bytes, 22),
                    Le32At(bytes, 24),   Le32At(bytes, 54), Le32At(bytes, 62)};
}

// The Ogg data of a RIFF file: the data chunk after the 66-byte header.
inline std::vector<std::uint8_t> RiffOggData(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kRiffHeaderSize)
    return {};
  // The stored size leaves out chunks after the data, and the limit guards against a size larger
  // than the file. For Ogg data of odd length the stored size counts the pad byte, so that byte is
  // returned too.
  std::size_t size =
      std::min<std::size_t>(ReadRiffHeader(bytes).dataSize, bytes.size() - kRiffHeaderSize);
  return std::vector<std::uint8_t>(bytes.begin() + kRiffHeaderSize,
                                   bytes.begin() + static_cast<long>(kRiffHeaderSize + size));
}

}  // namespace oggread
