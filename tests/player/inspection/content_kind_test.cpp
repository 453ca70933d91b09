/*
 * Checks that the kind of a file is told from its first bytes alone. Small Ogg pages and WAV files
 * wrapped around them are built in memory, cut or altered, and given to ContentKindOf together
 * with the kind expected for them.
 */
#include "formats/content_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/wav_bytes.h"

namespace {

using player::ContentKind;
using playertest::Bytes;

// The start of a first Ogg page holding one packet that begins with `packet`.
Bytes FirstPage(const std::string& packet, std::uint8_t flags = 0x02) {
  Bytes page{'O', 'g', 'g', 'S', 0, flags};
  // Bytes 6 to 25 stay zero, the page checksum among them, so these pages are recognised without a
  // valid checksum.
  page.resize(26, 0);
  page.push_back(1);  // one segment
  // One length byte describes the whole packet, so a packet must stay below 255 bytes; those used
  // here have 30 and 19.
  page.push_back(static_cast<std::uint8_t>(packet.size()));
  playertest::PutText(page, packet);
  return page;
}

const std::string kVorbisId = std::string("\x01vorbis", 7) + std::string(23, '\0');

Bytes Wrapped(std::uint16_t tag, const Bytes& data) {
  return playertest::WavBuilder()
      .chunk("fmt ", playertest::FormatBody(tag, 2, 44100, 0, 1))
      .chunk("fact", {0, 0, 1, 0})
      .chunk("data", data)
      .build();
}

TEST(ContentKind, TellsOggVorbisPlainAndWrappedFromEverythingElse) {
  const Bytes ogg = FirstPage(kVorbisId);
  Bytes cut = ogg;
  cut.resize(30);
  Bytes laterPage = ogg;
  laterPage[5] = 0;  // not the beginning of a stream
  Bytes farData = Wrapped(0x674F, ogg);
  farData.resize(40);  // the data chunk lies past what was read
  struct Case {
    const char* name;
    Bytes head;
    ContentKind kind;
  };
  // The format tag alone is enough when the data lies beyond the head. Where the data can be seen,
  // it must begin an Ogg Vorbis stream as well.
  const Case cases[] = {
      {"Ogg Vorbis", ogg, ContentKind::OggVorbis},
      {"RIFF-wrapped Ogg Vorbis", Wrapped(0x674F, ogg), ContentKind::RiffOggVorbis},
      {"wrapped, data beyond the head", farData, ContentKind::RiffOggVorbis},
      {"Ogg Opus", FirstPage("OpusHead" + std::string(11, '\1')), ContentKind::Other},
      {"Ogg page cut short", cut, ContentKind::Other},
      {"Ogg page that begins no stream", laterPage, ContentKind::Other},
      {"PCM WAV", playertest::SimpleWav(1, 2, 44100, 16, Bytes(400, 0)), ContentKind::Other},
      {"Vorbis tag over other data", Wrapped(0x674F, Bytes(200, 'x')), ContentKind::Other},
      {"another tag over Ogg Vorbis", Wrapped(0x0055, ogg), ContentKind::Other},
      {"empty", {}, ContentKind::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(player::ContentKindOf(c.head), c.kind);
  }
}

}  // namespace
