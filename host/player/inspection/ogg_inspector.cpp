#include "inspection/ogg_inspector.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>

namespace player {
namespace {

// Guards for the library states, so every return path clears what was set up.
struct SyncState {
  ogg_sync_state state;
  SyncState() { ogg_sync_init(&state); }
  ~SyncState() { ogg_sync_clear(&state); }
};

struct StreamState {
  ogg_stream_state state;
  bool initialised = false;
  void Init(int serial) {
    ogg_stream_init(&state, serial);
    initialised = true;
  }
  ~StreamState() {
    if (initialised)
      ogg_stream_clear(&state);
  }
};

struct VorbisHeaders {
  vorbis_info info;
  vorbis_comment comment;
  VorbisHeaders() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~VorbisHeaders() {
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

// Calls `page` for every page in order, `skip` for every run of bytes that is not one.
template <typename OnPage, typename OnSkip>
void WalkPages(std::span<const std::uint8_t> bytes, OnPage page, OnSkip skip) {
  SyncState sync;
  char* buffer = ogg_sync_buffer(&sync.state, static_cast<long>(bytes.size()));
  if (buffer == nullptr)
    return;
  if (!bytes.empty())
    std::memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync.state, static_cast<long>(bytes.size()));
  std::uint64_t offset = 0;
  ogg_page current;
  while (offset < bytes.size()) {
    long result = ogg_sync_pageseek(&sync.state, &current);
    if (result > 0) {
      page(current, offset);
      offset += static_cast<std::uint64_t>(result);
    } else if (result < 0) {
      skip(offset, static_cast<std::uint64_t>(-result));
      offset += static_cast<std::uint64_t>(-result);
    } else {
      // An incomplete page at the end: everything left is skipped.
      skip(offset, bytes.size() - offset);
      break;
    }
  }
}

}  // namespace

double OggReport::DurationSeconds() const {
  return rate > 0 && lastGranule > 0 ? static_cast<double>(lastGranule) / rate : 0.0;
}

bool OggReport::Damaged(std::uint64_t allowedPadding) const {
  const bool padding = trailingBytes <= allowedPadding && trailingZero;
  return !headerProblem.empty() || damagedRuns > 0 || leadingBytes > 0 || !padding ||
         sequenceGaps > 0 || packetHoles > 0 || !endMarked;
}

OggReport InspectOgg(std::span<const std::uint8_t> bytes) {
  OggReport report;
  StreamState stream;
  VorbisHeaders headers;
  int headersRead = 0;
  long expectedSequence = 0;
  std::uint64_t pendingSkip = 0;
  bool zeroSkip = true;

  auto onPage = [&](ogg_page& page, std::uint64_t) {
    if (pendingSkip > 0) {
      if (report.pages + report.otherPages == 0) {
        report.leadingBytes += pendingSkip;
      } else {
        ++report.damagedRuns;
        report.skippedBytes += pendingSkip;
      }
      pendingSkip = 0;
    }
    zeroSkip = true;
    if (!stream.initialised) {
      stream.Init(ogg_page_serialno(&page));
      report.serial = static_cast<std::uint32_t>(ogg_page_serialno(&page));
      report.beginningMarked = ogg_page_bos(&page) != 0;
    }
    if (ogg_page_serialno(&page) != static_cast<int>(report.serial)) {
      ++report.otherPages;
      return;
    }
    ++report.pages;
    report.streamBytes += static_cast<std::uint64_t>(page.header_len + page.body_len);
    const long sequence = ogg_page_pageno(&page);
    if (sequence != expectedSequence)
      ++report.sequenceGaps;
    expectedSequence = sequence + 1;
    if (ogg_page_granulepos(&page) >= 0)
      report.lastGranule = ogg_page_granulepos(&page);
    if (ogg_page_eos(&page))
      report.endMarked = true;
    ogg_stream_pagein(&stream.state, &page);
    ogg_packet packet;
    int got;
    while ((got = ogg_stream_packetout(&stream.state, &packet)) != 0) {
      if (got < 0) {
        ++report.packetHoles;
        continue;
      }
      if (headersRead < 3 && report.headerProblem.empty()) {
        if (vorbis_synthesis_headerin(&headers.info, &headers.comment, &packet) != 0) {
          report.headerProblem =
              headersRead == 0
                  ? "this is no Vorbis stream"
                  : "Vorbis header packet " + std::to_string(headersRead + 1) + " is damaged";
        }
        ++headersRead;
      } else {
        ++report.audioPackets;
      }
    }
  };
  auto onSkip = [&](std::uint64_t at, std::uint64_t length) {
    pendingSkip += length;
    for (std::uint64_t i = at; i < at + length && i < bytes.size(); ++i) {
      if (bytes[i] != 0)
        zeroSkip = false;
    }
  };
  WalkPages(bytes, onPage, onSkip);
  report.trailingBytes = pendingSkip;
  report.trailingZero = zeroSkip;

  if (report.pages == 0) {
    report.headerProblem = "no Ogg page found";
  } else if (report.headerProblem.empty() && headersRead < 3) {
    report.headerProblem = "the Vorbis headers are incomplete";
  }
  if (headers.info.channels > 0) {
    report.vorbisVersion = headers.info.version;
    report.channels = headers.info.channels;
    report.rate = headers.info.rate;
    report.bitrateUpper = headers.info.bitrate_upper;
    report.bitrateNominal = headers.info.bitrate_nominal;
    report.bitrateLower = headers.info.bitrate_lower;
  }
  if (headers.comment.vendor != nullptr) {
    report.vendor = headers.comment.vendor;
    for (int i = 0; i < headers.comment.comments; ++i) {
      report.comments.emplace_back(headers.comment.user_comments[i],
                                   headers.comment.comment_lengths[i]);
    }
  }
  return report;
}

std::uint64_t LengthOfPages(std::span<const std::uint8_t> bytes) {
  std::uint64_t end = 0;
  WalkPages(
      bytes, [&](ogg_page& page, std::uint64_t at) { end = at + page.header_len + page.body_len; },
      [](std::uint64_t, std::uint64_t) {});
  return end;
}

}  // namespace player
