// A whole encode through the module's exports, as a host drives it: plug-in information, class
// table, a settings record from LoadParam, CopyParam or the host itself, Create, ProcessData and
// Release, with any format, settings, track record and PCM, cancelled or with failing writes.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "framework/host_control.h"
#include "fuzz_input.h"
#include "inspection/ogg_inspector.h"
#include "support/memory_source.h"
#include "support/memory_stream.h"
#include "vss/create_info.h"
#include "vss/fourcc.h"
#include "vss/plugin_info.h"
#include "vss/result_codes.h"
#include "vss/vss_encoder.h"

namespace {

// The PCM of one input is capped so that every run stays a few milliseconds.
constexpr std::size_t kMaxPcmBytes = 12 * 1024;
// The last four of these bytes hold the length of the Ogg stream that follows.
constexpr std::size_t kRiffHeaderBytes = 66;

// Filled once by LLVMFuzzerInitialize and used by each run after it.
VSSClassTable table{};

// Aborts, so that the fuzzer reports the input that led here as a crash.
void Fail(const char* what) {
  std::fprintf(stderr, "encode fuzz: %s\n", what);
  std::abort();
}

struct Progress {
  unsigned calls = 0;
  unsigned cancelAt = 0;  // 0: never
};

// The data word is the address of the run's Progress. With cancelAt 3, the first two calls answer
// 0 and the third and later ones answer 1, which asks for a cancel.
VssULong OnProgress(std::uintptr_t data, std::int64_t bytesDone) {
  auto* progress = reinterpret_cast<Progress*>(data);
  if (bytesDone < 0)
    Fail("progress reported a negative byte count");
  ++progress->calls;
  return progress->cancelAt != 0 && progress->calls >= progress->cancelAt ? 1 : 0;
}

std::uint32_t Le32(const std::uint8_t* bytes) {
  // The top byte is widened to unsigned first, because shifting an int by 24 could reach its sign
  // bit.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
}

// The identification header, read straight from the first page: channels and rate.
void CheckIdentification(std::span<const std::uint8_t> ogg, const VSSWaveFormat& format) {
  if (ogg.size() < 27 || std::memcmp(ogg.data(), "OggS", 4) != 0)
    Fail("a successful stream does not start with an Ogg page");
  // Byte 26 of an Ogg page counts the segment table's entries, which follow the 27 fixed bytes.
  // With one entry the packet starts at byte 28.
  const std::size_t segments = ogg[26];
  const std::size_t packet = 27 + segments;
  // Packet type 1 and the name take seven bytes and the version four, so channels sit at 11 and
  // the rate at 12 to 15: sixteen bytes must be there.
  if (ogg.size() < packet + 16 || ogg[packet] != 1 ||
      std::memcmp(&ogg[packet + 1], "vorbis", 6) != 0)
    Fail("a successful stream does not start with a Vorbis identification header");
  if (ogg[packet + 11] != format.channels)
    Fail("the identification header states another channel count than the input's");
  if (Le32(&ogg[packet + 12]) != format.samplesPerSec)
    Fail("the identification header states another rate than the input's");
}

// Reads fields in the order the seed writer puts them down; a change to one needs the same change
// in the other.
VSSWaveFormat TakeFormat(fuzz::FuzzInput& input) {
  static constexpr std::uint16_t kTags[] = {kWaveFormatPcm, kWaveFormatIeeeFloat,
                                            kWaveFormatExtensible};
  const std::uint8_t tagChoice = input.U8();
  VSSWaveFormat format{};
  // Choices 0 to 2 pick a known tag; a higher one takes two more input bytes as the tag itself.
  format.formatTag = tagChoice < 3 ? kTags[tagChoice] : input.U16();
  format.channels = input.U16();
  format.samplesPerSec = input.U32();
  format.bitsPerSample = input.U16();
  // Either the block size is arbitrary, or it fits the other fields: 3 channels of 24 bits give 3
  // * 3 = 9 bytes.
  if (input.Bool())
    format.blockAlign = input.U16();
  else
    format.blockAlign =
        static_cast<std::uint16_t>(format.channels * ((format.bitsPerSample + 7) / 8));
  format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
  return format;
}

// A host-kept record of any words; CopyParam and Create must cope with what a host hands in.
VorbisEncParam TakeParam(fuzz::FuzzInput& input) {
  VorbisEncParam param{};
  param.FourCC = input.Bool() ? kFourCC_ABFW : input.U32();
  param.Size = input.Bool() ? sizeof(VorbisEncParam) : input.U32();
  param.Flags = input.U8();
  param.Bitrate = static_cast<std::int32_t>(input.U32());
  param.Quality = static_cast<std::int32_t>(input.U32());
  param.LpfCutoff = static_cast<std::int32_t>(input.U32());
  param.MinBitrate = static_cast<std::int32_t>(input.U32());
  param.MaxBitrate = static_cast<std::int32_t>(input.U32());
  return param;
}

// A record laid out in memory of exactly its length, Size kept inside it.
std::vector<std::uint32_t> TakeTrackRecord(fuzz::FuzzInput& input) {
  std::string bytes = input.Bytes(input.U16() % 1024);
  // Zeros pad a short record up to its text area, so the size field at byte 4 can be read.
  bytes.resize(std::max<std::size_t>(bytes.size(), kTrackInfoTextArea));
  std::uint32_t size;
  std::memcpy(&size, bytes.data() + 4, 4);
  // Only a size that reaches past the record is lowered; a smaller one stays as the input gave it.
  if (size > bytes.size()) {
    size = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(bytes.data() + 4, &size, 4);
  }
  // Rounded up to whole words, so 1023 bytes take 256. Words also give the alignment needed when
  // the data is later viewed as VSSTrackInfo.
  std::vector<std::uint32_t> words((bytes.size() + 3) / 4, 0);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Builds one input in exactly the order LLVMFuzzerTestOneInput reads it; the optional parts
  // depend on the same flag bits.
  auto seed = [](std::uint8_t flags, std::uint8_t tag, std::uint16_t channels, std::uint32_t rate,
                 std::uint16_t bits, std::size_t pcmBytes) {
    fuzz::SeedWriter writer;
    writer.U8(flags).U8(0).U8(0).U16(0);  // flags, cancel at, failing write, reads unlimited
    writer.U8(tag).U16(channels).U32(rate).U16(bits).Bool(false);
    // Bits 1 and 2 hold the record's source; 4 and 6 stand for CopyParam and the host's own
    // record, the two that read one from the input.
    if ((flags & 6) >= 4) {  // a record of the host's own: 160 kbps, limits, hard limit
      writer.Bool(true).Bool(true).U8(7).U32(160).U32(40).U32(static_cast<std::uint32_t>(-1));
      writer.U32(64).U32(320);
    }
    if (flags & 8) {
      // The explicit length keeps the embedded zeros, which a plain C string would end at.
      const std::string area = std::string("Artist\0Title\0", 13);
      writer.U16(static_cast<std::uint16_t>(kTrackInfoTextArea + area.size()));
      writer.U32(kFourCC_VAFC).U32(static_cast<std::uint32_t>(kTrackInfoTextArea + area.size()));
      // Offsets into the text area: 0 is Artist, 7 is Title, and 12 is the zero after Title, an
      // empty text for the other five.
      writer.U32(0).U32(7).U32(12).U32(12).U32(12).U32(12).U32(12).Bytes(area);
    }
    for (std::size_t i = 0; i < pcmBytes; ++i)
      writer.U8(static_cast<std::uint8_t>((i * 7919) >> 3));
    return writer.bytes();
  };
  fuzz::WriteSeedsIfAsked(
      *argc, *argv,
      {
          seed(0x00, 0, 2, 44100, 16, 8192),  // plain, Encoder.cfg's settings
          seed(0x03, 0, 1, 22050, 8, 3000),   // RIFF, LoadParam
          seed(0x0C, 1, 6, 48000, 32, 6000),  // plain, CopyParam, track record, float
          seed(0x0F, 0, 3, 8000, 24, 4000),   // RIFF, the host's own record, track record
          seed(0x01, 2, 2, 32000, 16, 2048),  // RIFF, extensible
          seed(0x00, 0, 0, 44100, 16, 64),    // no channels
      });

  // The module builds its settings path when it is first entered: the folder is chosen first.
  CoreSetSettingsFolder(fuzz::ScratchFolder().c_str());
  // The module is looked for beside the executable, so the working folder does not matter.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  // RTLD_NOW makes an unresolved symbol fail here rather than during a run. The handle is never
  // closed, since the table keeps pointers into the module.
  void* module = dlopen((self.parent_path() / "RoRovidu.vss").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load the module: %s\n", dlerror());
    std::exit(1);
  }
  auto getPluginInfo = reinterpret_cast<VSSGetPluginInfoProc>(dlsym(module, kPluginInfoExport));
  VSSPluginInfo info{};
  // Each run picks its class with one bit, so the table must have exactly two entries.
  if (getPluginInfo == nullptr || getPluginInfo(&info) != VSS_OK || info.getClassTable == nullptr ||
      info.getClassTable(&table) != VSS_OK || table.count != 2) {
    std::fprintf(stderr, "the module offers no usable class table\n");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  // Bit 0 picks the class, bits 1 and 2 the settings source, bit 3 a track record, bit 4 the tag
  // in the create info, and bit 5 leaves out the progress callback.
  const std::uint8_t flags = input.U8();
  Progress progress;
  progress.cancelAt = input.U8();
  const unsigned failingWrite = input.U8();
  const std::uint16_t maxPerRead = input.U16();
  const VSSWaveFormat format = TakeFormat(input);
  const VssULong fourCC = table.fourCCs[flags & 1];

  VorbisEncParam* param = nullptr;
  // Declared outside the switch because param may point to it until the encoder is released.
  VorbisEncParam hostRecord{};
  bool handedOut = false;
  // Source 0 leaves param null, so Create gets no settings record.
  switch ((flags >> 1) & 3) {
    case 1:
      if (table.loadParam(fourCC, &param) != 0)
        Fail("LoadParam failed with memory to spare");
      handedOut = true;
      break;
    case 2: {
      const VorbisEncParam source = TakeParam(input);
      // CopyParam may refuse an arbitrary record. The run then goes on with a null param, whatever
      // the call left in it.
      handedOut = table.copyParam(fourCC, &param, &source) == 0;
      if (!handedOut)
        param = nullptr;
      break;
    }
    case 3:
      hostRecord = TakeParam(input);
      param = &hostRecord;
      break;
    default:
      break;
  }
  const std::vector<std::uint32_t> track =
      (flags & 8) ? TakeTrackRecord(input) : std::vector<std::uint32_t>{};

  // Takes what is left of the input as PCM, so it has to come after the other reads.
  support::MemorySource source(format, input.Rest(kMaxPcmBytes));
  source.SetMaxBytesPerRead(maxPerRead);
  support::MemoryStream stream;
  if (failingWrite != 0)
    stream.FailWrite(static_cast<int>(failingWrite));

  Class_VCOM* object = nullptr;
  if (table.createInstance(fourCC, &object) != VSS_OK || object == nullptr)
    Fail("CreateInstance refused a class of its own table");
  // A second view of the same object, not another reference: one Release at the end covers both.
  auto* encoder = dynamic_cast<Class_VSSEncoder*>(object);
  if (encoder == nullptr)
    Fail("the object is no encoder");
  VSSEncoderCreateInfo create{};
  create.tag = (flags & 0x10) ? fourCC : kFourCC_VSSE;
  create.size = sizeof create;
  create.source = &source;
  create.stream = &stream;
  create.param = param;
  create.trackInfo = track.empty() ? nullptr : reinterpret_cast<const VSSTrackInfo*>(track.data());
  create.progressProc = (flags & 0x20) ? nullptr : OnProgress;
  create.progressData = reinterpret_cast<std::uintptr_t>(&progress);
  const VssULong created = encoder->Create(&create);
  // Called even when Create failed, to check that such an object does not report success.
  const VssULong result = encoder->ProcessData();
  if (created != VSS_OK && result == VSS_OK)
    Fail("an object whose Create failed encoded anyway");

  // With a failing write requested the output may be cut short, so only runs without one are
  // inspected.
  if (created == VSS_OK && result == VSS_OK && failingWrite == 0) {
    const bool riff = (flags & 1) != 0;
    std::span<const std::uint8_t> ogg(stream.bytes());
    if (riff) {
      if (ogg.size() < kRiffHeaderBytes || std::memcmp(ogg.data(), "RIFF", 4) != 0)
        Fail("a successful RIFF encode does not start with its header");
      // Keeps just the Ogg stream, whose length is read from header bytes 62 to 65; what follows
      // it in the RIFF file is left out.
      ogg = ogg.subspan(kRiffHeaderBytes, Le32(&ogg[kRiffHeaderBytes - 4]));
    }
    CheckIdentification(ogg, format);
    // Without a callback the call count stays 0, so such a run never counts as cancelled.
    const bool cancelled = progress.cancelAt != 0 && progress.calls >= progress.cancelAt;
    const player::OggReport report = player::InspectOgg(ogg);
    if (!report.headerProblem.empty())
      Fail("a successful stream's headers do not decode");
    // A cancelled stream may lack its end, but its headers must still decode, which was checked
    // above.
    if (!cancelled && (!report.endMarked || report.Damaged(riff ? 1 : 0)))
      Fail("a successful stream is damaged or has no end");
  }
  // The encoder goes first, while the source, stream and settings it was given still exist.
  object->Release();
  // Only a record the module handed out goes back to it; the host's own lies on this stack.
  if (handedOut)
    table.freeParam(param);
  return 0;
}
