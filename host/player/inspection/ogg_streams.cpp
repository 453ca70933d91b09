/*
 * Lists the logical streams of an Ogg file with their codecs, basic facts and comments, without
 * decoding sound or picture. Feed hands bytes to libogg's page search, Walk takes the pages out,
 * and OnPage books them by serial number. For the streams that are read, the first packet goes to
 * Identify and the second to ReadCommentPacket; then the packet state is freed, and later pages
 * only add to the counts and the last granule. Finish comes last, as it moves the list out.
 */
#include "inspection/ogg_streams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace player {
namespace {

// Header packets larger than this (a comment header holding a huge picture) are read no further;
// the facts sit in the first bytes, and the comments are then left out.
constexpr long kMaxHeaderPacket = 256L << 20;
// A hostile file can start a new logical stream on every page. Beyond these many the streams are
// only counted, and beyond the first of them their headers go unread, so memory stays bounded.
constexpr std::size_t kMaxListedStreams = 4096;
constexpr std::size_t kMaxStreamsRead = 64;

std::uint32_t Le16(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}
std::uint32_t Le32(const unsigned char* at) {
  return Le16(at) | Le16(at + 2) << 16;
}
std::uint32_t Be16(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) << 8 | at[1];
}
std::uint32_t Be24(const unsigned char* at) {
  return Be16(at) << 8 | at[2];
}
std::uint32_t Be32(const unsigned char* at) {
  return Be16(at) << 16 | Be16(at + 2);
}

bool Starts(const ogg_packet& packet, std::string_view magic) {
  return packet.bytes >= static_cast<long>(magic.size()) &&
         std::memcmp(packet.packet, magic.data(), magic.size()) == 0;
}

// The comment layout Vorbis, Opus and the others share: a vendor string, then a count of
// "KEY=value" strings, each behind its length.
void ReadComments(const unsigned char* at, std::size_t size, LogicalStream& stream) {
  // Takes one string off the front, or leaves at and size as they were. The length is compared
  // with size - 4 because adding 4 to a length near 0xFFFFFFFF would wrap in 32 bits.
  auto take = [&](std::string& out) {
    if (size < 4)
      return false;
    const std::uint32_t length = Le32(at);
    if (size - 4 < length)
      return false;
    out.assign(reinterpret_cast<const char*>(at + 4), length);
    at += 4 + length;
    size -= 4 + length;
    return true;
  };
  if (!take(stream.vendor) || size < 4)
    return;
  const std::uint32_t count = Le32(at);
  at += 4;
  size -= 4;
  stream.hasComments = true;
  // The count comes from the file, so no memory is reserved for it. A pass uses up at least four
  // bytes or ends the loop, and a list that is cut short keeps the comments read by then.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string comment;
    if (!take(comment))
      return;
    stream.comments.push_back(std::move(comment));
  }
}

std::string Hz(std::uint32_t rate) {
  return std::to_string(rate) + " Hz";
}

// Each fixed-offset header is matched by its magic and by the least length that makes its offsets
// readable, so a cut one ends up as "unknown". FLAC's magic is two literals because the hex escape
// would otherwise swallow the F.
void Identify(const ogg_packet& packet, LogicalStream& stream) {
  const unsigned char* p = packet.packet;
  const long size = packet.bytes;
  auto fact = [&stream](std::string name, std::string value) {
    stream.facts.emplace_back(std::move(name), std::move(value));
  };
  if (Starts(packet, "\x01vorbis") && size >= 30) {
    stream.codec = "Vorbis";
    fact("channels", std::to_string(p[11]));
    fact("sample rate", Hz(Le32(p + 12)));
    const auto nominal = static_cast<std::int32_t>(Le32(p + 20));
    if (nominal > 0)
      fact("nominal bitrate", std::to_string(nominal / 1000) + " kbps");
    stream.granuleRate = Le32(p + 12);
  } else if (Starts(packet, "OpusHead") && size >= 19) {
    stream.codec = "Opus";
    fact("channels", std::to_string(p[9]));
    fact("input sample rate", Le32(p + 12) != 0 ? Hz(Le32(p + 12)) : "not given");
    fact("pre-skip", std::to_string(Le16(p + 10)) + " samples");
    char gain[32];
    // The gain is signed with eight fraction bits: 0xFF00 is -256, which prints as -1.00 dB.
    std::snprintf(gain, sizeof gain, "%.2f dB", static_cast<std::int16_t>(Le16(p + 16)) / 256.0);
    fact("output gain", gain);
    // Opus counts its granules at 48 kHz whatever the input's rate was.
    stream.granuleRate = 48000;
    stream.granuleOffset = Le16(p + 10);
  } else if (Starts(packet,
                    "\x7F"
                    "FLAC") &&
             size >= 51 && std::memcmp(p + 9, "fLaC", 4) == 0) {
    stream.codec = "FLAC";
    // The STREAMINFO block follows its four-byte block header.
    const unsigned char* info = p + 17;
    // Rate, channels less one and bits per sample less one are packed in 20, 3 and 5 bits. For the
    // bytes 0A C4 42 F0 the rate is 0x0AC442 >> 4 = 44100, the channels are (0x21 & 7) + 1 = 2,
    // and the sample size is 15 + 1 = 16 bits.
    const std::uint32_t rate = Be24(info + 10) >> 4;
    fact("channels", std::to_string(((info[12] >> 1) & 0x07) + 1));
    fact("sample rate", Hz(rate));
    fact("bits per sample", std::to_string((((info[12] & 0x01) << 4) | (info[13] >> 4)) + 1));
    stream.granuleRate = rate;
  } else if (Starts(packet, "Speex   ") && size >= 80) {
    stream.codec = "Speex";
    fact("channels", std::to_string(Le32(p + 48)));
    fact("sample rate", Hz(Le32(p + 36)));
    stream.granuleRate = Le32(p + 36);
  } else if (Starts(packet, "\x80theora") && size >= 42) {
    stream.codec = "Theora";
    fact("picture", std::to_string(Be24(p + 14)) + "x" + std::to_string(Be24(p + 17)));
    // The frame rate is a fraction: 30000 over 1001 prints as 29.970. No granuleRate is set,
    // because a Theora granule packs a key frame number and an offset together and is no plain
    // count.
    const std::uint32_t numerator = Be32(p + 22);
    const std::uint32_t denominator = Be32(p + 26);
    if (denominator != 0) {
      char rate[32];
      std::snprintf(rate, sizeof rate, "%.3f", static_cast<double>(numerator) / denominator);
      fact("frame rate", std::string(rate) + " per second");
    }
  } else if (Starts(packet, std::string_view("fishead\0", 8))) {
    stream.codec = "Skeleton";
  } else {
    stream.codec = "unknown";
    std::string head;
    for (long i = 0; i < std::min(size, 8L); ++i)
      head += p[i] >= 0x20 && p[i] < 0x7F ? static_cast<char>(p[i]) : '.';
    fact("first bytes", "\"" + head + "\"");
  }
}

// Where a codec keeps its comments: the second packet, behind its magic.
void ReadCommentPacket(const ogg_packet& packet, LogicalStream& stream) {
  // The codec name set by Identify picks the layout. Speex has no magic before its comments; FLAC
  // has a four-byte block header, where type 4 in the low seven bits means comments. The
  // subtractions cannot wrap, as each follows a check that the prefix is there.
  const auto* p = packet.packet;
  const auto size = static_cast<std::size_t>(packet.bytes);
  if (stream.codec == "Vorbis" && Starts(packet, "\x03vorbis"))
    ReadComments(p + 7, size - 7, stream);
  else if (stream.codec == "Opus" && Starts(packet, "OpusTags"))
    ReadComments(p + 8, size - 8, stream);
  else if (stream.codec == "Speex")
    ReadComments(p, size, stream);
  else if (stream.codec == "FLAC" && size >= 4 && (p[0] & 0x7F) == 4)
    ReadComments(p + 4, size - 4, stream);
  else if (stream.codec == "Theora" && Starts(packet, "\x81theora"))
    ReadComments(p + 7, size - 7, stream);
}

}  // namespace

double LogicalStream::DurationSeconds() const {
  // -1 stands for a length that cannot be told. For Opus the offset is the pre-skip: a last
  // granule of 480312 less 312, at 48000 a second, gives 10 seconds. A granule below the offset
  // gives 0.
  if (granuleRate <= 0 || lastGranule < 0)
    return -1;
  return static_cast<double>(std::max<std::int64_t>(lastGranule - granuleOffset, 0)) / granuleRate;
}

struct OggStreamCensus::State {
  struct Reading {
    ogg_stream_state stream;
    int packets = 0;  // header packets read so far
    bool done = false;
  };
  ogg_sync_state sync;
  std::vector<LogicalStream> streams;
  std::vector<std::unique_ptr<Reading>> readings;  // beside streams, one each
  std::map<std::uint32_t, std::size_t> bySerial;
  std::size_t open = 0;  // streams begun and not yet ended
  std::uint64_t unlisted = 0;

  State() { ogg_sync_init(&sync); }
  ~State() {
    for (auto& reading : readings)
      Stop(*reading);
    ogg_sync_clear(&sync);
  }

  // Frees the libogg state once. Readings past kMaxStreamsRead never had one set up and start out
  // as done, so the destructor can call this for them too.
  static void Stop(Reading& reading) {
    if (!reading.done)
      ogg_stream_clear(&reading.stream);
    reading.done = true;
  }

  void Walk() {
    ogg_page page;
    while (true) {
      // A negative result means bytes were skipped in search of a page, so the loop goes on; zero
      // means more input is needed. The page points into the sync buffer, so OnPage must finish
      // with it before more is fed.
      const long result = ogg_sync_pageseek(&sync, &page);
      if (result == 0)
        return;
      if (result > 0)
        OnPage(page);
    }
  }

  void OnPage(ogg_page& page) {
    const auto serial = static_cast<std::uint32_t>(ogg_page_serialno(&page));
    if (bySerial.count(serial) == 0 && streams.size() >= kMaxListedStreams) {
      if (ogg_page_bos(&page))
        ++unlisted;
      return;
    }
    auto [found, fresh] = bySerial.emplace(serial, streams.size());
    if (fresh) {
      LogicalStream stream;
      stream.serial = serial;
      // Chained means begun after all earlier listed streams ended. If A has ended when B starts,
      // open is 0 and B is chained; if A is still running, open is 1 and B is not.
      stream.chained = !streams.empty() && open == 0;
      streams.push_back(std::move(stream));
      readings.push_back(std::make_unique<Reading>());
      if (streams.size() <= kMaxStreamsRead) {
        ogg_stream_init(&readings.back()->stream, static_cast<int>(serial));
      } else {
        readings.back()->done = true;
        streams.back().codec = "not read (too many streams)";
      }
      ++open;
    }
    LogicalStream& stream = streams[found->second];
    Reading& reading = *readings[found->second];
    // Pages behind the end mark stay out of the counts, and open cannot drop twice for one stream.
    if (stream.endMarked)
      return;
    ++stream.pages;
    stream.bytes += static_cast<std::uint64_t>(page.header_len + page.body_len);
    if (ogg_page_granulepos(&page) >= 0)
      stream.lastGranule = ogg_page_granulepos(&page);
    if (ogg_page_eos(&page)) {
      stream.endMarked = true;
      --open;
    }
    if (reading.done)
      return;
    ogg_stream_pagein(&reading.stream, &page);
    ogg_packet packet;
    while (!reading.done && ogg_stream_packetout(&reading.stream, &packet) > 0) {
      if (reading.packets++ == 0)
        Identify(packet, stream);
      else
        ReadCommentPacket(packet, stream);
      if (reading.packets == 2)
        Stop(reading);
    }
    // A packet that spans pages piles up in the stream state until it is whole; past the limit it
    // is given up, and the facts already found stay.
    if (!reading.done && reading.stream.body_fill - reading.stream.body_returned > kMaxHeaderPacket)
      Stop(reading);
  }
};

OggStreamCensus::OggStreamCensus() : state_(std::make_unique<State>()) {}
OggStreamCensus::~OggStreamCensus() = default;

void OggStreamCensus::Feed(std::span<const std::uint8_t> piece) {
  constexpr std::size_t kPart = 1u << 20;
  while (!piece.empty()) {
    const std::size_t size = std::min(piece.size(), kPart);
    char* buffer = ogg_sync_buffer(&state_->sync, static_cast<long>(size));
    if (buffer == nullptr)
      throw std::bad_alloc();
    std::memcpy(buffer, piece.data(), size);
    ogg_sync_wrote(&state_->sync, static_cast<long>(size));
    state_->Walk();
    piece = piece.subspan(size);
  }
}

std::uint64_t OggStreamCensus::Unlisted() const {
  return state_->unlisted;
}

// A codec name is still empty here if the stream's first packet was never completed. Nothing may
// be fed afterwards, as bySerial keeps indexes into the list that was moved out.
std::vector<LogicalStream> OggStreamCensus::Finish() {
  for (LogicalStream& stream : state_->streams) {
    if (stream.codec.empty())
      stream.codec = "unknown";
  }
  return std::move(state_->streams);
}

}  // namespace player
