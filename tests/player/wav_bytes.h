// Builds RIFF WAVE files byte by byte, well-formed or damaged on purpose, for the player tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace playertest {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

inline void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// The 16-byte body of a plain format chunk; blockAlign 0 means "as the fields imply".
inline Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                        std::uint16_t bits, std::uint16_t blockAlign = 0) {
  if (blockAlign == 0)
    blockAlign = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
  Bytes body;
  Put16(body, tag);
  Put16(body, channels);
  Put32(body, rate);
  Put32(body, rate * blockAlign);
  Put16(body, blockAlign);
  Put16(body, bits);
  return body;
}

// WAVE_FORMAT_EXTENSIBLE with the subformat GUID of `subTag`; `guidTail` false damages the GUID.
inline Bytes ExtensibleBody(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rate,
                            std::uint16_t containerBits, std::uint16_t validBits,
                            bool guidTail = true) {
  Bytes body = FormatBody(0xFFFE, channels, rate, containerBits);
  Put16(body, 22);
  Put16(body, validBits);
  Put32(body, channels == 2 ? 3 : 4);
  Put16(body, subTag);
  const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  body.insert(body.end(), tail, tail + 14);
  if (!guidTail)
    body.back() ^= 0xFF;
  return body;
}

// A LIST/INFO body from (id, text) pairs, each text with its NUL and pad byte.
inline Bytes InfoListBody(const std::vector<std::pair<std::string, std::string>>& texts) {
  Bytes body;
  PutText(body, "INFO");
  for (const auto& [id, text] : texts) {
    PutText(body, id);
    Put32(body, static_cast<std::uint32_t>(text.size() + 1));
    PutText(body, text);
    body.push_back(0);
    if ((text.size() + 1) & 1)
      body.push_back(0);
  }
  return body;
}

class WavBuilder {
 public:
  // A chunk with its real size, padded to even length unless `pad` is false.
  WavBuilder& chunk(const std::string& id, const Bytes& body, bool pad = true) {
    return chunkDeclaring(id, static_cast<std::uint32_t>(body.size()), body, pad);
  }
  // A chunk whose size field says `declared`, whatever the body holds.
  WavBuilder& chunkDeclaring(const std::string& id, std::uint32_t declared, const Bytes& body,
                             bool pad = true) {
    PutText(bytes_, id);
    Put32(bytes_, declared);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    if (pad && (body.size() & 1))
      bytes_.push_back(0);
    return *this;
  }
  WavBuilder& raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // The RIFF size field is the real one unless `riffSize` is given.
  Bytes build(std::int64_t riffSize = -1) const {
    Bytes out;
    PutText(out, "RIFF");
    Put32(out, riffSize >= 0 ? static_cast<std::uint32_t>(riffSize)
                             : static_cast<std::uint32_t>(bytes_.size() + 4));
    PutText(out, "WAVE");
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    return out;
  }

 private:
  Bytes bytes_;
};

// A plain PCM WAV file of the given samples.
inline Bytes SimpleWav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                       std::uint16_t bits, const Bytes& pcm) {
  return WavBuilder()
      .chunk("fmt ", FormatBody(tag, channels, rate, bits))
      .chunk("data", pcm)
      .build();
}

}  // namespace playertest
