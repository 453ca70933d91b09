// Every logical stream of an Ogg file, whatever its codec: which codec, its basic facts from the
// identification header, its comments where the codec keeps them as Vorbis does, and its extent.
// The Vorbis inspector looks deeply at the first stream; this one looks at all of them, chained
// (one after another) or multiplexed (side by side).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <ogg/ogg.h>

namespace player {

struct LogicalStream {
  std::uint32_t serial = 0;
  std::string codec;  // "Vorbis", "Opus", "FLAC", "Speex", "Theora", "Skeleton", or "unknown"
  std::vector<std::pair<std::string, std::string>> facts;  // in the order they are shown
  bool hasComments = false;
  std::string vendor;                 // UTF-8, as stored
  std::vector<std::string> comments;  // "KEY=value", UTF-8, as stored
  std::uint64_t pages = 0;
  std::uint64_t bytes = 0;
  std::int64_t lastGranule = -1;
  bool endMarked = false;
  bool chained = false;  // began once every stream before it had ended
  // Samples per second of the granule positions, and what to take off them, for a duration;
  // 0 when the codec's granules count no samples this program knows of.
  double granuleRate = 0;
  std::int64_t granuleOffset = 0;

  // Seconds, or a negative number when they are not known.
  double DurationSeconds() const;
};

class OggStreamCensus {
 public:
  OggStreamCensus();
  ~OggStreamCensus();
  OggStreamCensus(const OggStreamCensus&) = delete;
  OggStreamCensus& operator=(const OggStreamCensus&) = delete;

  void Feed(std::span<const std::uint8_t> piece);
  // The streams in the order they began; those beyond a few thousand are only counted.
  std::vector<LogicalStream> Finish();
  // Streams that began after the list was full.
  std::uint64_t Unlisted() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace player
