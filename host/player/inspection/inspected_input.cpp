#include "inspection/inspected_input.h"

#include <algorithm>
#include <map>
#include <vector>

#include "formats/input_error.h"
#include "formats/riff_chunks.h"

namespace player {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
// More than any format, fact or LIST chunk holds; what lies beyond is passed over.
constexpr std::uint64_t kMaxKeptBody = std::uint64_t{1} << 20;

bool IsKeptChunk(const std::string& id) {
  return id == "fmt " || id == "fact" || id == "LIST";
}

}  // namespace

File OpenForInspection(const std::string& path) {
  File file = File::OpenForReading(path);
  if (!file.IsRegular() && !file.IsStream())
    throw InputError("this is a device, not a file or a pipe");
  return file;
}

OggFileReader::OggFileReader(ByteInput& input) : input_(input), walker_(input) {
  headLength_ = walker_.Read(head_, sizeof head_);
  riff_ = IsRiffWaveHead(head_, headLength_);
}

WalkedFile OggFileReader::Walk(const OggPieceSink& sink) {
  WalkedFile walked = riff_ ? WalkRiff(sink) : WalkPlain(sink);
  walked.size = input_.Size().value_or(walker_.position());
  return walked;
}

std::uint64_t OggFileReader::Pass(std::uint64_t length) {
  return walker_.Skip(length);
}

// Pieces of `length` bytes ahead go to the sink while it wants them, the rest is passed over;
// `passed` says how much of it the input held.
void OggFileReader::StreamBody(std::uint64_t length, const OggPieceSink& sink,
                               std::uint64_t& passed) {
  std::vector<std::uint8_t> piece(kPieceSize);
  bool wanted = true;
  passed = 0;
  while (passed < length && wanted) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), length - passed));
    const std::size_t got = walker_.Read(piece.data(), want);
    passed += got;
    if (got > 0)
      wanted = sink(std::span<const std::uint8_t>(piece.data(), got));
    if (got < want)
      return;
  }
  if (passed < length)
    passed += Pass(length - passed);
}

WalkedFile OggFileReader::WalkPlain(const OggPieceSink& sink) {
  if (headLength_ > 0 && !sink(std::span<const std::uint8_t>(head_, headLength_)))
    return {};
  std::vector<std::uint8_t> piece(kPieceSize);
  while (true) {
    const std::size_t got = walker_.Read(piece.data(), piece.size());
    if (got == 0 || !sink(std::span<const std::uint8_t>(piece.data(), got)))
      return {};
  }
}

// The chunks in order, as ReadRiffLayout finds them in a file held whole; only the bodies that
// describe the file are kept.
WalkedFile OggFileReader::WalkRiff(const OggPieceSink& sink) {
  RiffLayout layout;
  layout.riffSize = LittleEndian32(head_ + 4);
  layout.form.assign(reinterpret_cast<const char*>(head_ + 8), 4);
  std::map<std::uint64_t, std::vector<std::uint8_t>> bodies;  // by where they start
  std::optional<std::size_t> format;
  bool dataSeen = false;
  ChunkHeader header;
  while (walker_.Next(header) == ChunkStep::Chunk) {
    RiffChunk chunk;
    chunk.id = header.id;
    chunk.declaredSize = header.size;
    chunk.bodyOffset = header.body();
    if (chunk.id == "data" && !dataSeen) {
      dataSeen = true;
      // The samples of a WAV file of another kind are never read: its format chunk says enough.
      if (format) {
        const RiffChunk& formatChunk = layout.chunks[*format];
        RequireOggVorbisFormat(&formatChunk, bodies[formatChunk.bodyOffset]);
      }
      StreamBody(chunk.declaredSize, sink, chunk.availableSize);
    } else if (IsKeptChunk(chunk.id)) {
      std::vector<std::uint8_t>& body = bodies[chunk.bodyOffset];
      const std::uint64_t keep = std::min<std::uint64_t>(chunk.declaredSize, kMaxKeptBody);
      body.resize(static_cast<std::size_t>(keep));
      const std::size_t kept = walker_.Read(body.data(), body.size());
      body.resize(kept);
      chunk.availableSize = kept;
      if (kept == keep && keep < chunk.declaredSize)
        chunk.availableSize += Pass(chunk.declaredSize - keep);
    } else {
      chunk.availableSize = Pass(chunk.declaredSize);
    }
    if (chunk.id == "fmt " && !format)
      format = layout.chunks.size();
    layout.chunks.push_back(chunk);
    const bool whole = chunk.availableSize == chunk.declaredSize;
    if (!whole || ((chunk.declaredSize & 1) != 0 && Pass(1) == 0))
      break;
  }
  Drain();
  return {DescribeRiffOggFile(std::move(layout),
                              [&bodies](const RiffChunk& chunk) {
                                auto found = bodies.find(chunk.bodyOffset);
                                return found == bodies.end()
                                           ? std::span<const std::uint8_t>()
                                           : std::span<const std::uint8_t>(found->second);
                              }),
          0};
}

// Whatever follows the chunks still belongs to the file's size.
void OggFileReader::Drain() {
  if (!input_.CanSeek())
    Pass(UINT64_MAX);
}

}  // namespace player
