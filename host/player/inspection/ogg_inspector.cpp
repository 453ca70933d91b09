#include "inspection/ogg_inspector.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace player {
namespace {

// No Vorbis packet but the comment header comes near this; a packet still growing past it is
// damage, and dropping it keeps a hostile file from making the stream state hold gigabytes.
constexpr long kMaxPacketBytes = 64L << 20;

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

}  // namespace

struct OggInspector::State {
  SyncState sync;
  StreamState stream;
  VorbisHeaders headers;
  OggReport report;
  int headersRead = 0;
  long expectedSequence = 0;
  std::uint64_t offset = 0;  // of the next byte the page search looks at
  std::uint64_t endOfPages = 0;
  std::uint64_t pendingSkip = 0;
  bool zeroSkip = true;

  // Every page in order, and every run of bytes that is not one, as far as the pieces so far go.
  void Walk() {
    ogg_page page;
    while (true) {
      const unsigned char* at = sync.state.data + sync.state.returned;
      const long result = ogg_sync_pageseek(&sync.state, &page);
      if (result == 0)
        return;
      if (result > 0) {
        OnPage(page);
        offset += static_cast<std::uint64_t>(result);
        endOfPages = offset;
      } else {
        OnSkip(at, static_cast<std::uint64_t>(-result));
        offset += static_cast<std::uint64_t>(-result);
      }
    }
  }

  void OnSkip(const unsigned char* bytes, std::uint64_t length) {
    pendingSkip += length;
    if (zeroSkip)
      zeroSkip = std::all_of(bytes, bytes + length, [](unsigned char b) { return b == 0; });
  }

  void OnPage(ogg_page& page) {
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
    TakePackets();
  }

  void TakePackets() {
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
    // The comment header alone may be large: a cover picture lives in it.
    const long limit =
        headersRead == 1 ? static_cast<long>(kLargestCommentHeader) : kMaxPacketBytes;
    if (stream.state.body_fill - stream.state.body_returned > limit) {
      ogg_stream_reset(&stream.state);
      ++report.packetHoles;
    }
  }

  // No more bytes will come, so a page head still waiting for them is what is left of a cut
  // page, and pages may follow it: it is passed over one byte at a time, as libogg passes over a
  // page whose CRC fails, and the search goes on behind it.
  void PassOverCutPages() {
    std::vector<unsigned char> rest;
    while (sync.state.fill > sync.state.returned) {
      const unsigned char* at = sync.state.data + sync.state.returned;
      OnSkip(at, 1);
      offset += 1;
      const unsigned char* end = sync.state.data + sync.state.fill;
      rest.assign(at + 1, end);
      ogg_sync_reset(&sync.state);
      if (rest.empty())
        return;
      char* buffer = ogg_sync_buffer(&sync.state, static_cast<long>(rest.size()));
      if (buffer == nullptr) {
        OnSkip(rest.data(), rest.size());
        return;
      }
      std::memcpy(buffer, rest.data(), rest.size());
      ogg_sync_wrote(&sync.state, static_cast<long>(rest.size()));
      Walk();
    }
  }

  OggReport Finish() {
    PassOverCutPages();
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
    return std::move(report);
  }
};

double OggReport::DurationSeconds() const {
  return rate > 0 && lastGranule > 0 ? static_cast<double>(lastGranule) / rate : 0.0;
}

bool OggReport::Damaged(std::uint64_t allowedPadding) const {
  const bool padding = trailingBytes <= allowedPadding && trailingZero;
  return !headerProblem.empty() || damagedRuns > 0 || leadingBytes > 0 || !padding ||
         sequenceGaps > 0 || packetHoles > 0 || !endMarked;
}

OggInspector::OggInspector() : state_(std::make_unique<State>()) {}
OggInspector::~OggInspector() = default;

void OggInspector::Feed(std::span<const std::uint8_t> piece) {
  // The page search keeps at most one unfinished page between pieces; a piece bigger than a long
  // goes in parts.
  constexpr std::size_t kPart = 1u << 20;
  while (!piece.empty()) {
    const std::size_t size = std::min(piece.size(), kPart);
    char* buffer = ogg_sync_buffer(&state_->sync.state, static_cast<long>(size));
    if (buffer == nullptr)
      throw std::bad_alloc();
    std::memcpy(buffer, piece.data(), size);
    ogg_sync_wrote(&state_->sync.state, static_cast<long>(size));
    state_->Walk();
    piece = piece.subspan(size);
  }
}

OggReport OggInspector::Finish() {
  return state_->Finish();
}

bool OggInspector::FoundPage() const {
  return state_->report.pages + state_->report.otherPages > 0;
}

std::uint64_t OggInspector::LeadingBytes() const {
  return FoundPage() ? state_->report.leadingBytes : state_->pendingSkip;
}

std::uint64_t OggInspector::EndOfPages() const {
  return state_->endOfPages;
}

OggReport InspectOgg(std::span<const std::uint8_t> bytes) {
  OggInspector inspector;
  inspector.Feed(bytes);
  return inspector.Finish();
}

std::uint64_t LengthOfPages(std::span<const std::uint8_t> bytes) {
  OggInspector inspector;
  inspector.Feed(bytes);
  inspector.Finish();
  return inspector.EndOfPages();
}

}  // namespace player
