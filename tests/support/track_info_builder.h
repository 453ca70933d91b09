// Builds VSSTrackInfo records: well-formed ones from texts, malformed ones by overriding fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vss/track_info.h"

namespace support {

class TrackInfoRecord {
 public:
  explicit TrackInfoRecord(std::vector<std::uint8_t> bytes);
  const VSSTrackInfo* get() const { return reinterpret_cast<const VSSTrackInfo*>(words_.data()); }
  VSSTrackInfo* mutableHead() { return reinterpret_cast<VSSTrackInfo*>(words_.data()); }
  std::size_t byteSize() const { return byteSize_; }

 private:
  std::vector<std::uint32_t> words_;  // keeps the record 4-byte aligned
  std::size_t byteSize_;
};

class TrackInfoBuilder {
 public:
  TrackInfoBuilder& artist(std::string text) { return set(artist_, std::move(text)); }
  TrackInfoBuilder& title(std::string text) { return set(title_, std::move(text)); }
  TrackInfoBuilder& album(std::string text) { return set(album_, std::move(text)); }
  TrackInfoBuilder& date(std::string text) { return set(date_, std::move(text)); }
  TrackInfoBuilder& trackNumber(std::string text) { return set(track_, std::move(text)); }
  TrackInfoBuilder& genre(std::string text) { return set(genre_, std::move(text)); }
  TrackInfoBuilder& comment(std::string text) { return set(comment_, std::move(text)); }
  // Stores `Size` as given instead of the real length.
  TrackInfoBuilder& sizeField(std::uint32_t size) {
    sizeOverride_ = size;
    return *this;
  }
  TrackInfoBuilder& fourCC(std::uint32_t value) {
    fourCC_ = value;
    return *this;
  }

  // Texts laid out in field order, each with its NUL; empty texts are a lone NUL.
  TrackInfoRecord build() const;

 private:
  TrackInfoBuilder& set(std::string& field, std::string text) {
    field = std::move(text);
    return *this;
  }
  std::string artist_, title_, album_, date_, track_, genre_, comment_;
  std::optional<std::uint32_t> sizeOverride_;
  std::uint32_t fourCC_;

 public:
  TrackInfoBuilder();
};

}  // namespace support
