// A file of any bytes as 'rorovidu info' and 'rorovidu unwrap' read it: the RIFF wrapper, then
// the Ogg pages inside it or in the whole file.
#include <ogg/ogg.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "inspection/ogg_inspector.h"
#include "inspection/ogg_streams.h"
#include "inspection/riff_ogg_file.h"
#include "ogg_seed.h"
#include "riff_container.h"
#include "support/memory_stream.h"
#include "support/track_info_builder.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "inspection fuzz: %s\n", what);
  std::abort();
}

void CheckPages(std::span<const std::uint8_t> bytes) {
  const player::OggReport whole = player::InspectOgg(bytes);
  whole.DurationSeconds();
  whole.Damaged(1);
  // Every logical stream, whatever its codec: its headers are read by hand.
  player::OggStreamCensus census;
  census.Feed(bytes);
  std::uint64_t counted = 0;
  for (const player::LogicalStream& stream : census.Finish()) {
    counted += stream.pages;
    stream.DurationSeconds();
  }
  if (counted > whole.pages + whole.otherPages)
    Fail("the census counted pages the inspector did not see");
  const std::uint64_t pages = player::LengthOfPages(bytes);
  if (pages > bytes.size())
    Fail("the pages reach past the end of the bytes");
  if (pages == 0)
    return;
  // Everything after the last page is the same to the inspector as nothing at all.
  const player::OggReport front = player::InspectOgg(bytes.first(pages));
  if (front.trailingBytes != 0)
    Fail("bytes that end with a page have trailing bytes");
  if (front.pages != whole.pages || front.otherPages != whole.otherPages ||
      front.leadingBytes != whole.leadingBytes || front.audioPackets != whole.audioPackets)
    Fail("the bytes after the last page changed what the pages hold");
}

// The wrapper as the encoder's RIFF class writes it around `ogg`.
std::vector<std::uint8_t> Wrapped(const std::vector<std::uint8_t>& ogg) {
  support::MemoryStream stream;
  rorovidu::WriteRiffPlaceholder(&stream);
  VssULong written = 0;
  stream.Write(ogg.data(), static_cast<VssULong>(ogg.size()), &written);
  const auto record = support::TrackInfoBuilder().title("Seed").artist("Fuzz").build();
  rorovidu::FinishRiffContainer(&stream, record.get(), 2, 44100, 5000);
  return stream.bytes();
}

// A stream of another codec: its two header packets, each ending a page, as the census reads
// them. No audio follows; the headers are what is parsed by hand.
std::vector<std::uint8_t> OtherCodec(int serial, std::vector<std::uint8_t> identification,
                                     std::vector<std::uint8_t> comments) {
  ogg_stream_state state;
  ogg_stream_init(&state, serial);
  std::vector<std::uint8_t> bytes;
  std::int64_t packetNumber = 0;
  for (std::vector<std::uint8_t>* packet : {&identification, &comments}) {
    ogg_packet out{};
    out.packet = packet->data();
    out.bytes = static_cast<long>(packet->size());
    out.b_o_s = packetNumber == 0;
    out.e_o_s = packetNumber == 1;
    out.granulepos = packetNumber == 1 ? 48000 : 0;
    out.packetno = packetNumber++;
    ogg_stream_packetin(&state, &out);
    ogg_page page;
    while (ogg_stream_flush(&state, &page) != 0) {
      bytes.insert(bytes.end(), page.header, page.header + page.header_len);
      bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    }
  }
  ogg_stream_clear(&state);
  return bytes;
}

std::vector<std::uint8_t> Text(std::string_view text, std::size_t zeros = 0) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.resize(bytes.size() + zeros, 0);
  return bytes;
}

// The comment layout the codecs share: vendor, count, one "KEY=value".
std::vector<std::uint8_t> Comments(std::vector<std::uint8_t> magic) {
  const std::uint8_t layout[] = {4, 0, 0, 0, 'f', 'u', 'z', 'z', 1, 0, 0, 0, 5, 0, 0, 0};
  magic.insert(magic.end(), std::begin(layout), std::end(layout));
  for (char c : std::string_view("A=bcd"))
    magic.push_back(static_cast<std::uint8_t>(c));
  return magic;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (*argc > 1) {
    const auto stereo = fuzz::EncodeOggVorbis(2, 44100, 5000, {"TITLE=Seed", "ARTIST=Fuzz"});
    const auto mono = fuzz::EncodeOggVorbis(1, 8000, 300, {});
    std::vector<std::uint8_t> chained = mono;
    chained.insert(chained.end(), stereo.begin(), stereo.end());
    std::vector<std::uint8_t> opusHead = Text("OpusHead", 11);
    opusHead[8] = 1;
    opusHead[9] = 2;
    const auto opus = OtherCodec(7, opusHead, Comments(Text("OpusTags")));
    // The FLAC mapping's head holds zero bytes, so it is counted out.
    constexpr char kFlacHead[] =
        "\x7F"
        "FLAC\x01\x00\x00\x01"
        "fLaC";
    const auto flac = OtherCodec(8, Text(std::string_view(kFlacHead, sizeof kFlacHead - 1), 38),
                                 Comments({0x84, 0, 0, 0}));
    const auto speex = OtherCodec(9, Text("Speex   ", 72), Comments({}));
    const auto theora = OtherCodec(10, Text("\x80theora", 35), Comments(Text("\x81theora")));
    std::vector<std::uint8_t> mixed = stereo;
    mixed.insert(mixed.end(), opus.begin(), opus.end());
    fuzz::WriteSeedsIfAsked(
        *argc, *argv,
        {stereo, mono, chained, Wrapped(stereo), Wrapped(mono), opus, flac, speex, theora, mixed});
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::optional<player::RiffOggFile> riff;
  try {
    riff = player::ReadRiffOggFile(bytes);
  } catch (const std::exception&) {
    return 0;  // a RIFF WAVE file refused with a reason
  }
  if (!riff) {
    CheckPages(bytes);
    return 0;
  }
  if (riff->dataOffset > size || riff->dataAvailable > size - riff->dataOffset)
    Fail("the data chunk is placed outside the file");
  if (riff->dataAvailable > riff->dataDeclared)
    Fail("more data is available than the chunk declares");
  CheckPages(bytes.subspan(riff->dataOffset, riff->dataAvailable));
  return 0;
}
