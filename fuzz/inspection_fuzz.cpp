// A file of any bytes as 'rorovidu info' and 'rorovidu unwrap' read it: the RIFF wrapper, then
// the Ogg pages inside it or in the whole file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "inspection/ogg_inspector.h"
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (*argc > 1) {
    const auto stereo = fuzz::EncodeOggVorbis(2, 44100, 5000, {"TITLE=Seed", "ARTIST=Fuzz"});
    const auto mono = fuzz::EncodeOggVorbis(1, 8000, 300, {});
    std::vector<std::uint8_t> chained = mono;
    chained.insert(chained.end(), stereo.begin(), stereo.end());
    fuzz::WriteSeedsIfAsked(*argc, *argv, {stereo, mono, chained, Wrapped(stereo), Wrapped(mono)});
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
