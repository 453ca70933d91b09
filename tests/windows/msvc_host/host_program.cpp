// A host as one built with Microsoft's compiler would be: clang in its MSVC mode, no C or C++
// library, nothing but include/vss/ and kernel32. It loads the module, walks what the module
// tells about itself, makes one object of each class through the class table and the exported
// factories, hands each its own source, stream, settings record, track record and progress
// callback, and drives Create and ProcessData through the virtual tables. It writes the two
// outputs for the Linux side of the test (msvc_host_check.sh), which decodes them.
//
// Every check prints a line; the exit code is the number of failed checks.
#include "vss/create_info.h"
#include "vss/fourcc.h"
#include "vss/host_interfaces.h"
#include "vss/plugin_info.h"
#include "vss/result_codes.h"
#include "vss/rorovidu_enc.h"
#include "vss/track_info.h"
#include "vss/vcom.h"
#include "vss/vorbis_enc_param.h"

// ---- the few system functions, declared as the system's headers would ----
extern "C" {
// On i686 a __stdcall function removes its own arguments from the stack, so a declaration with
// another convention or argument list would fail to link or upset the stack.
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void* __stdcall CreateFileA(const char* name, unsigned long access,
                                                  unsigned long share, void* security,
                                                  unsigned long disposition, unsigned long flags,
                                                  void* templateFile);
__declspec(dllimport) int __stdcall CloseHandle(void* handle);
// Being noreturn lets _purecall and mainCRTStartup end in this call without returning a value.
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

// What the compiler may call for copies and clears; LLVM does not turn these bodies into calls
// of themselves.
void* memcpy(void* to, const void* from, size_t count) {
  // Copies upwards byte by byte, so the two ranges must not overlap with the target ahead of the
  // source.
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  while (count-- != 0)
    *d++ = *s++;
  return to;
}
void* memset(void* to, int value, size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  while (count-- != 0)
    *d++ = static_cast<unsigned char>(value);
  return to;
}
// The tables of classes with pure virtual functions point here.
int _purecall() {
  ExitProcess(99);
}
}

namespace {

// The system numbers its standard handles with negative values passed as unsigned ones: -11
// becomes 0xFFFFFFF5.
constexpr unsigned long kStdOutput = static_cast<unsigned long>(-11);
constexpr unsigned long kGenericWrite = 0x40000000;
constexpr unsigned long kCreateAlways = 2;
// CreateFileA reports failure with this all-ones value, not with null.
void* const kInvalidHandle = reinterpret_cast<void*>(static_cast<uintptr_t>(-1));

// ---- output and checks ----
int failures = 0;

size_t Length(const char* text) {
  size_t n = 0;
  while (text[n] != 0)
    ++n;
  return n;
}

void Print(const char* text) {
  // WriteFile needs somewhere to put the count when no overlapped structure is given, even though
  // the count is not looked at here.
  unsigned long written = 0;
  WriteFile(GetStdHandle(kStdOutput), text, static_cast<unsigned long>(Length(text)), &written,
            nullptr);
}

void PrintNumber(unsigned long value) {
  char digits[16];
  int n = 0;
  // The digits come out lowest first and are reversed below: 147 is collected as "741". The test
  // at the end of the loop makes 0 print as "0" instead of nothing.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char text[16];
  for (int i = 0; i < n; ++i)
    text[i] = digits[n - 1 - i];
  text[n] = 0;
  Print(text);
}

void Check(bool good, const char* what) {
  Print(good ? "ok   " : "FAIL ");
  Print(what);
  Print("\n");
  // The count goes on through later checks and becomes the exit code, so one failure does not hide
  // the next.
  if (!good)
    ++failures;
}

void CheckEqual(unsigned long actual, unsigned long expected, const char* what) {
  Check(actual == expected, what);
  if (actual != expected) {
    Print("     got ");
    PrintNumber(actual);
    Print(", wanted ");
    PrintNumber(expected);
    Print("\n");
  }
}

bool SameText(const char* a, const char* b) {
  // Null equals nothing, not even another null, so a missing text in a table fails its check.
  if (a == nullptr || b == nullptr)
    return false;
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  // The loop stops at the first difference or at the end of both texts. "og" against "ogg" stops
  // at 0 against 'g' and is unequal.
  return *a == *b;
}

bool Contains(const unsigned char* data, size_t size, const char* part) {
  const size_t n = Length(part);
  // Written as a sum because size - n would wrap to a huge number when the part is longer than the
  // data.
  for (size_t i = 0; i + n <= size; ++i) {
    size_t k = 0;
    while (k < n && data[i + k] == static_cast<unsigned char>(part[k]))
      ++k;
    if (k == n)
      return true;
  }
  return false;
}

uint32_t ReadLe32(const unsigned char* p) {
  // Built from single bytes, so the address needs no alignment; Ogg pages and chunk fields may
  // start anywhere. The bytes "OggS" give 0x5367674F.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool WriteWholeFile(const char* name, const unsigned char* data, size_t size) {
  void* file = CreateFileA(name, kGenericWrite, 0, nullptr, kCreateAlways, 0, nullptr);
  if (file == kInvalidHandle)
    return false;
  unsigned long written = 0;
  // A write that succeeds but stores fewer bytes than asked also counts as failure.
  const int good = WriteFile(file, data, static_cast<unsigned long>(size), &written, nullptr);
  CloseHandle(file);
  return good != 0 && written == size;
}

// ---- the host's components: Class_VCOM gives them the identity Create looks for ----
constexpr unsigned kRate = 44100;
constexpr unsigned kChannels = 2;
constexpr unsigned kFrames = 66150;  // 1.5 s
// Two bytes per sample: 66150 * 2 * 2 = 264600 bytes.
constexpr unsigned kPcmBytes = kFrames * kChannels * 2;
// All sources read this one buffer, so the plain and the RIFF pass encode the same input and their
// outputs can be compared.
unsigned char pcm[kPcmBytes];

// A triangle in each channel at a different pitch, with a little noise: enough for the encoder
// to make real packets, made without floating point (no runtime here).
void MakeSignal() {
  // A fixed seed gives the same signal on every run.
  uint32_t noise = 12345;
  for (unsigned frame = 0; frame < kFrames; ++frame) {
    for (unsigned channel = 0; channel < kChannels; ++channel) {
      // At 44100 frames a second these periods are tones of 441 Hz and 300 Hz.
      const unsigned period = channel == 0 ? 100 : 147;
      const int phase = static_cast<int>(frame % period);
      const int half = static_cast<int>(period / 2);
      // Rises from 0 to the middle of the period and falls again. With period 100, phase 25 gives
      // 25 * 16000 / 50 = 8000, and phase 75 gives the same on the way down. The odd period 147
      // peaks slightly higher, at 74 * 16000 / 73 = 16219.
      const int triangle = (phase < half ? phase : static_cast<int>(period) - phase) * 16000 / half;
      noise = noise * 1103515245u + 12345u;
      // The noise adds between -512 and 511, so samples lie between -8512 and 8730 and fit in 16
      // bits without clipping.
      const int sample = triangle - 8000 + static_cast<int>((noise >> 16) & 0x3FF) - 512;
      // Samples are interleaved, low byte first: frame 1, channel 1 starts at (1 * 2 + 1) * 2 = 6.
      const unsigned at = (frame * kChannels + channel) * 2;
      pcm[at] = static_cast<unsigned char>(sample & 0xFF);
      pcm[at + 1] = static_cast<unsigned char>((sample >> 8) & 0xFF);
    }
  }
}

class TestSource : public VSSAudioSource, public Class_VCOM {
 public:
  // The tag is what tells a source from a stream: Drive offers Create a stream that carries this
  // same VAFC and expects a refusal.
  TestSource() { SetCoreData(this, sizeof(TestSource), kFourCC_VAFC); }
  VssULong Rewind() override {
    position_ = 0;
    return VSS_OK;
  }
  VssULong GetLength(int64_t* bytes) override {
    *bytes = kPcmBytes;
    return VSS_OK;
  }
  VssULong GetFormat(VSSWaveFormat* format) override {
    format->formatTag = kWaveFormatPcm;
    format->channels = kChannels;
    format->samplesPerSec = kRate;
    // 44100 * 2 * 2 = 176400 bytes a second, in blocks of 4 bytes. These must agree with the rate,
    // channels and sample width given beside them.
    format->avgBytesPerSec = kRate * kChannels * 2;
    format->blockAlign = kChannels * 2;
    format->bitsPerSample = 16;
    format->cbSize = 0;
    return VSS_OK;
  }
  VssULong Read(void* buffer, VssULong wanted, VssULong* delivered) override {
    VssULong left = kPcmBytes - position_;
    // A request beyond the end is cut to what is left. At the end the call still returns VSS_OK
    // with 0 delivered, so the reader learns of the end from the count and not from the code. The
    // position never passes kPcmBytes, so the subtraction above cannot wrap.
    VssULong count = wanted < left ? wanted : left;
    memcpy(buffer, pcm + position_, count);
    position_ += count;
    *delivered = count;
    return VSS_OK;
  }

 private:
  VssULong position_ = 0;
};

constexpr size_t kStreamCapacity = 512 * 1024;

// Collects the output in memory that the caller owns and that must outlive the stream. Write
// limits itself by kStreamCapacity alone, so storage that is to be written must have that size.
class TestStream : public VSSStream, public Class_VCOM {
 public:
  TestStream(unsigned char* storage, VssULong fourCC) : data_(storage) {
    SetCoreData(this, sizeof(TestStream), fourCC);
  }
  VssULong Read(void*, VssULong, VssULong* delivered) override {
    *delivered = 0;
    // The stream is for output only; a pass that tried to read it back would get an error.
    return VSS_FAIL;
  }
  VssULong Write(const void* data, VssULong length, VssULong* written) override {
    // A write that does not fit is refused whole, leaving position and size as they were.
    if (position_ + length > kStreamCapacity)
      return VSS_FAIL;
    memcpy(data_ + position_, data, length);
    position_ += length;
    // The size is the furthest point written, so going back to fill in a header does not shorten
    // the output: with 1000 bytes stored, a 4-byte write at position 4 leaves the position at 8
    // and the size at 1000.
    if (position_ > size_)
      size_ = position_;
    *written = length;
    return VSS_OK;
  }
  VssULong Flush() override { return VSS_OK; }
  VssULong Seek(VssLong offset, VssULong origin, VssULong) override {
    // Any origin other than begin and end counts from the current position.
    const VssULong base = origin == kSeekBegin ? 0 : origin == kSeekEnd ? size_ : position_;
    // A negative offset works through unsigned wrap-around: from a base of 100, -7 gives 93.
    position_ = base + static_cast<VssULong>(offset);
    return VSS_OK;
  }
  VssULong GetPosition(VssULong* position, VssULong) override {
    *position = position_;
    return VSS_OK;
  }
  const unsigned char* data() const { return data_; }
  VssULong size() const { return size_; }

 private:
  unsigned char* data_;
  VssULong position_ = 0;
  VssULong size_ = 0;
};

// Static rather than local in Run, as buffers of half a megabyte each would be too much for the
// stack.
unsigned char plainBytes[kStreamCapacity];
unsigned char riffBytes[kStreamCapacity];
unsigned char cancelledBytes[kStreamCapacity];
// This can be small because its stream is only ever offered to a Create that must refuse it, so
// nothing is written here.
unsigned char refusedBytes[16];

// The title "ソテスト曲" in CP932 (ソ ends in the byte 0x5C) and what the Vorbis comment must hold.
const char kTitleCp932[] = "\x83\x5C\x83\x65\x83\x58\x83\x67\x8B\xC8";
const char kTitleComment[] = "title=\xE3\x82\xBD\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE6\x9B\xB2";

// The texts must follow the head directly, since the offsets count from the start of the text area
// and not from the start of the record.
struct TrackRecord {
  VSSTrackInfo head;
  char texts[64];
};
TrackRecord track;

void MakeTrackRecord() {
  const char* texts[7] = {"Host Artist", kTitleCp932, "", "2026", "7", "", ""};
  uint32_t* offsets[7] = {&track.head.ArtistOffset,      &track.head.TitleOffset,
                          &track.head.AlbumOffset,       &track.head.DateOffset,
                          &track.head.TrackNumberOffset, &track.head.GenreOffset,
                          &track.head.CommentOffset};
  // The offsets come out as 0 for the artist (11 characters and a terminator), 12 for the title
  // (10 bytes and a terminator), then 23, 24, 29, 31 and 32. The texts end at 33, well inside the
  // 64 bytes.
  uint32_t at = 0;
  for (int i = 0; i < 7; ++i) {
    *offsets[i] = at;
    // The terminator is copied as well, so an empty text still takes one byte and has an offset of
    // its own.
    const size_t n = Length(texts[i]) + 1;
    memcpy(track.texts + at, texts[i], n);
    at += static_cast<uint32_t>(n);
  }
  track.head.FourCC = kFourCC_VAFC;
  track.head.Size = static_cast<uint32_t>(kTrackInfoTextArea + at);
}

// ---- progress: counts reports; may ask to stop at one of them ----
struct Progress {
  unsigned calls;
  unsigned stopAt;  // 0: never
  uint32_t lastBytes;
  bool backwards;
};

VssULong OnProgress(uintptr_t data, int64_t bytesDone) {
  // The data value is the Progress address that MakeCreateInfo stored, so that Progress must live
  // until ProcessData has returned.
  auto* progress = reinterpret_cast<Progress*>(data);
  ++progress->calls;
  const auto bytes = static_cast<uint32_t>(bytesDone);
  // Equal counts in a row are accepted; only a step back or a value outside 0 to kPcmBytes sets
  // the flag, and nothing clears it again. The 32-bit copy is exact for every value in that range.
  if (bytesDone < 0 || bytes < progress->lastBytes || bytesDone > kPcmBytes)
    progress->backwards = true;
  progress->lastBytes = bytes;
  // Any result but 0 asks the encoder to stop. With stopAt 3 the first two calls return 0 and the
  // third returns 1.
  return progress->stopAt != 0 && progress->calls == progress->stopAt ? 1 : 0;
}

VSSEncoderCreateInfo MakeCreateInfo(VSSAudioSource* source, VSSStream* stream,
                                    VorbisEncParam* param, Progress* progress) {
  VSSEncoderCreateInfo info;
  // Cleared first, so that fields not set below and any padding are 0 instead of leftovers from
  // the stack.
  memset(&info, 0, sizeof info);
  info.tag = kFourCC_VSSE;
  info.size = sizeof info;
  info.source = source;
  info.stream = stream;
  info.param = param;
  info.trackInfo = &track.head;
  info.progressProc = &OnProgress;
  info.progressData = reinterpret_cast<uintptr_t>(progress);
  return info;
}

// The encoder base of what the module made: QueryInterface("ABFW") answers the complete object.
Class_VSSEncoder* EncoderOf(Class_VCOM* object) {
  void* complete = nullptr;
  if (object->QueryInterface(kFourCC_ABFW, &complete) != VSS_OK || complete == nullptr)
    return nullptr;
  // Gives back the reference QueryInterface has just added; the pointer stays valid through the
  // caller's own reference.
  object->Release();
  // The void pointer holds the address of the complete object, so it must first become that class.
  // Only then can the compiler step to the encoder base inside it; a direct cast to the base would
  // skip that adjustment.
  return static_cast<Class_RORoviduEnc*>(complete);
}

using GetObjectFourCCProc = VssULong (*)(const void* object);
// Run fills this in before the first call of Drive, which uses it without a check.
GetObjectFourCCProc coreGetObjectFourCC = nullptr;

// Everything the host does with one object until ProcessData has run; the object keeps its one
// reference for the caller.
void Drive(Class_VCOM* object, TestStream& stream, VorbisEncParam* param, Progress& progress,
           TestSource& source, TestStream& wrongStream) {
  CheckEqual(object->GetRefCount(), 1, "a new object holds one reference");
  CheckEqual(object->GetFourCC(), kFourCC_ABFW, "both classes record ABFW");
  CheckEqual(coreGetObjectFourCC(object), kFourCC_ABFW, "the core knows the object");
  CheckEqual(static_cast<VssULong>(object->IsCreated()), 0, "not created before Create");
  CheckEqual(object->AddRef(), 2, "AddRef counts up");
  CheckEqual(object->Release(), 1, "Release counts down");

  void* complete = nullptr;
  CheckEqual(object->QueryInterface(kFourCC_ABFW, &complete), VSS_OK, "QueryInterface ABFW");
  CheckEqual(object->GetRefCount(), 2, "QueryInterface adds a reference");
  Check(complete != nullptr && complete != static_cast<void*>(object),
        "QueryInterface answers the complete object, not its component base");
  // Returns the reference taken by the QueryInterface above, so that the count is 1 again for the
  // check after the refused request.
  object->Release();
  void* none = nullptr;
  Check(object->QueryInterface(kFourCC_VSTM, &none) != VSS_OK, "no VSTM interface");
  CheckEqual(object->GetRefCount(), 1, "a refused QueryInterface adds nothing");

  Class_VSSEncoder* encoder = EncoderOf(object);
  Check(encoder != nullptr, "the encoder base is reachable through the complete object");
  if (encoder == nullptr)
    return;
  // This has to come before the accepted Create below, since that changes the state the check
  // depends on.
  CheckEqual(encoder->ProcessData(), VSS_ERR_NOT_CREATED, "ProcessData before Create");

  VSSEncoderCreateInfo info = MakeCreateInfo(&source, &stream, param, &progress);
  // Each refused record is a fresh copy of the good one with a single field changed, so a refusal
  // can only be due to that field.
  VSSEncoderCreateInfo bad = info;
  bad.tag = kFourCC_VSTM;
  CheckEqual(object->Create(&bad), VSS_ERR_BAD_TAG, "Create refuses a foreign tag");
  bad = info;
  bad.size = 35;
  CheckEqual(object->Create(&bad), VSS_ERR_BAD_SIZE, "Create refuses size 35");
  bad = info;
  bad.stream = &wrongStream;
  CheckEqual(object->Create(&bad), VSS_ERR_BAD_PARAM, "Create refuses a stream that is VAFC");
  // The refusals must leave no trace, because the same object is then created with the good
  // record.
  CheckEqual(static_cast<VssULong>(object->IsCreated()), 0, "a refused Create changes nothing");
  CheckEqual(object->Create(&info), VSS_OK, "Create accepts the host's record");
  CheckEqual(static_cast<VssULong>(object->IsCreated()), 1, "created after Create");
  // One call runs the whole pass. VSS_OK is expected of the cancelled object too: stopping at the
  // host's request is not an error.
  CheckEqual(encoder->ProcessData(), VSS_OK, "ProcessData through the encoder table");
  // Whatever references are taken during the pass must be returned by its end, or the final
  // Release in Run would not reach 0.
  CheckEqual(object->GetRefCount(), 1, "the pass leaves the references as they were");
  Check(!progress.backwards, "progress counts input bytes, never backwards");
}

// Whether two Ogg streams hold the same pages apart from their serial numbers and checksums.
bool SamePagesButSerial(const unsigned char* a, VssULong aSize, const unsigned char* b,
                        VssULong bSize) {
  // 27 bytes is the fixed part of an Ogg page header, so anything shorter cannot hold a page.
  if (aSize != bSize || aSize < 27)
    return false;
  VssULong at = 0;
  int pages = 0;
  while (at < aSize) {
    if (at + 27 > aSize || ReadLe32(a + at) != 0x5367674F)  // "OggS"
      return false;
    // Byte 26 holds the number of segments, and that many length bytes follow the fixed header.
    // Their sum is the size of the body: lengths 255 and 10 make a page of 27 + 2 + 265 = 294
    // bytes.
    const VssULong segments = a[at + 26];
    if (at + 27 + segments > aSize)
      return false;
    VssULong body = 0;
    for (VssULong i = 0; i < segments; ++i)
      body += a[at + 27 + i];
    const VssULong end = at + 27 + segments + body;
    if (end > aSize)
      return false;
    for (VssULong i = at; i < end; ++i) {
      const VssULong field = i - at;
      // Bytes 14 to 17 are the serial number and 22 to 25 the checksum. The checksum covers the
      // serial number, so it differs whenever the serial does, even when the packets are equal.
      const bool serialOrCrc = (field >= 14 && field < 18) || (field >= 22 && field < 26);
      if (!serialOrCrc && a[i] != b[i])
        return false;
    }
    at = end;
    ++pages;
  }
  // A Vorbis stream has its identification header alone on the first page and starts its audio on
  // a fresh page after the other headers, so a real one has at least three.
  return pages >= 3;
}

int Run() {
  MakeSignal();
  MakeTrackRecord();

  void* module = LoadLibraryA("RoRovidu.vss");
  Check(module != nullptr, "LoadLibrary RoRovidu.vss");
  void* core = LoadLibraryA("RKLibCore.dll");
  // The load of RKLibCore.dll has no check of its own, so the 1 added here keeps the exit code
  // from being 0 when only that load failed.
  if (module == nullptr || core == nullptr)
    return failures + 1;
  // Numbered functions are found by their numbers only.
  coreGetObjectFourCC =
      reinterpret_cast<GetObjectFourCCProc>(GetProcAddress(core, reinterpret_cast<char*>(36)));
  Check(coreGetObjectFourCC != nullptr, "RKLibCore exports 36");
  // A lookup by name must find nothing, which holds the function to being exported by number
  // alone.
  Check(GetProcAddress(core, "CoreGetObjectFourCC") == nullptr, "36 has no name");
  if (coreGetObjectFourCC == nullptr)
    return failures;

  auto getInfo = reinterpret_cast<VSSGetPluginInfoProc>(GetProcAddress(module, kPluginInfoExport));
  Check(getInfo != nullptr, "VSSGetPluginInfo is exported");
  if (getInfo == nullptr)
    return failures;
  CheckEqual(getInfo(nullptr), VSS_ERR_BAD_PARAM, "VSSGetPluginInfo(null)");
  VSSPluginInfo info;
  // Cleared first, so a pointer that is not null afterwards was put there by the module.
  memset(&info, 0, sizeof info);
  CheckEqual(getInfo(&info), VSS_OK, "VSSGetPluginInfo");
  CheckEqual(info.version, 0x2500, "information record version");
  Check(info.description != nullptr && info.shortName != nullptr && info.author != nullptr &&
            info.homePage != nullptr,
        "information record texts");
  Check(info.reserved1 == 0 && info.reserved2 == 0, "reserved fields are 0");
  Check(info.getClassTable != nullptr, "class table function");
  if (info.getClassTable == nullptr)
    return failures;
  CheckEqual(info.getClassTable(nullptr), VSS_ERR_BAD_PARAM, "GetClassTable(null)");
  VSSClassTable table;
  memset(&table, 0, sizeof table);
  CheckEqual(info.getClassTable(&table), VSS_OK, "GetClassTable");
  CheckEqual(table.count, 2, "two classes");
  // The position is what links the tables: entry 0 of the FourCCs, extensions and names describes
  // one class and entry 1 the other.
  Check(table.fourCCs != nullptr && table.fourCCs[0] == kFourCC_ABFW &&
            table.fourCCs[1] == kFourCC_AOBF,
        "class FourCCs ABFW, AOBF");
  Check(table.extensions != nullptr && SameText(table.extensions[0], "ogg") &&
            SameText(table.extensions[1], "wav"),
        "extensions ogg, wav");
  Check(table.names != nullptr && table.names[0] != nullptr && table.names[1] != nullptr,
        "class names");
  Check(table.createInstance != nullptr && table.createDialog != nullptr &&
            table.freeParam != nullptr && table.loadParam != nullptr && table.copyParam != nullptr,
        "five callbacks");
  // Only the callbacks that are called further down have to be present to go on; a missing one of
  // the others has already been counted.
  if (table.createInstance == nullptr || table.copyParam == nullptr || table.freeParam == nullptr)
    return failures;

  using Factory = VssULong (*)(Class_VCOM**);
  auto plainFactory =
      reinterpret_cast<Factory>(GetProcAddress(module, "CreateInstance_RORoviduEnc"));
  auto riffFactory =
      reinterpret_cast<Factory>(GetProcAddress(module, "CreateInstance_RKRIFFVorbisEnc"));
  Check(plainFactory != nullptr && riffFactory != nullptr, "both factories are exported");
  if (plainFactory == nullptr || riffFactory == nullptr)
    return failures;
  CheckEqual(plainFactory(nullptr), VSS_FAIL, "a factory refuses a null address");
  // A marker that is never followed as a pointer. Starting from null would not show whether the
  // refused call had written null.
  Class_VCOM* untouched = reinterpret_cast<Class_VCOM*>(0x1234);
  CheckEqual(table.createInstance(MakeFourCC("WFBA"), &untouched), VSS_ERR_NO_SUCH_CLASS,
             "CreateInstance refuses the byte-reversed FourCC");
  Check(untouched == reinterpret_cast<Class_VCOM*>(0x1234), "and leaves the address alone");

  // The host's settings record, copied by the module onto the core heap as a host would.
  VorbisEncParam mine = {kFourCC_ABFW, 32, FlagChannelCoupling, -1, 40, -1, -1, -1};
  VorbisEncParam* param = nullptr;
  CheckEqual(static_cast<VssULong>(table.copyParam(kFourCC_ABFW, &param, &mine)), 0, "CopyParam");
  Check(param != nullptr && param->Quality == 40, "the copy holds the record");
  if (param == nullptr)
    return failures;

  // Each encoder has a source of its own because a source keeps its read position, though all of
  // them deliver the same samples.
  TestSource plainSource;
  TestSource riffSource;
  TestSource cancelledSource;
  TestStream plainStream(plainBytes, kFourCC_VSTM);
  TestStream riffStream(riffBytes, kFourCC_VSTM);
  TestStream cancelledStream(cancelledBytes, kFourCC_VSTM);
  // One such stream serves all three objects, since it carries the source's tag and each Create
  // must turn it down.
  TestStream wrongStream(refusedBytes, kFourCC_VAFC);

  Class_VCOM* plain = nullptr;
  Class_VCOM* riff = nullptr;
  Class_VCOM* cancelled = nullptr;
  CheckEqual(table.createInstance(kFourCC_ABFW, &plain), VSS_OK, "CreateInstance ABFW");
  CheckEqual(riffFactory(&riff), VSS_OK, "CreateInstance_RKRIFFVorbisEnc");
  CheckEqual(plainFactory(&cancelled), VSS_OK, "CreateInstance_RORoviduEnc");
  // The checks above look only at the result codes, so a success that left a null pointer is
  // counted here.
  if (plain == nullptr || riff == nullptr || cancelled == nullptr)
    return failures + 1;

  Progress plainProgress = {0, 0, 0, false};
  Progress riffProgress = {0, 0, 0, false};
  // The second value is stopAt, which makes the third report ask for the end; the other two passes
  // have 0 and run through.
  Progress cancelledProgress = {0, 3, 0, false};
  Print("-- plain Ogg Vorbis\n");
  // The plain encoder gets the host's own record, the others the module's copy of it.
  Drive(plain, plainStream, &mine, plainProgress, plainSource, wrongStream);
  Print("-- RIFF-wrapped\n");
  Drive(riff, riffStream, param, riffProgress, riffSource, wrongStream);
  Print("-- cancelled at the third report\n");
  Drive(cancelled, cancelledStream, param, cancelledProgress, cancelledSource, wrongStream);

  // 1.5 s of 1024-frame cycles reports before cycles 1, 17, 33, ...: at least five times.
  Check(plainProgress.calls >= 5 && plainProgress.calls == riffProgress.calls,
        "both passes report alike");
  CheckEqual(cancelledProgress.calls, 3, "no report after the one that asked to stop");
  Check(cancelledStream.size() > 0 && cancelledStream.size() < plainStream.size(),
        "a cancelled pass ends early");
  Check(Contains(plainStream.data(), plainStream.size(), kTitleComment),
        "the CP932 title reaches the comment as UTF-8");

  // The RIFF file: header, format tag 0x674F, the Ogg stream as its data chunk.
  const unsigned char* r = riffStream.data();
  const VssULong rSize = riffStream.size();
  Check(rSize > 66 && ReadLe32(r) == MakeFourCC("RIFF") && ReadLe32(r + 8) == MakeFourCC("WAVE"),
        "RIFF WAVE header");
  // The RIFF size leaves out the 8 bytes of its own identifier and size field.
  CheckEqual(ReadLe32(r + 4), rSize - 8, "RIFF size field");
  const unsigned char* data = nullptr;
  VssULong dataSize = 0;
  bool oggFormat = false;
  // The chunks start at 12, after "RIFF", the size and "WAVE". Each has 8 bytes of identifier and
  // size before its content.
  for (VssULong at = 12; at + 8 <= rSize;) {
    const uint32_t id = ReadLe32(r + at);
    const VssULong size = ReadLe32(r + at + 4);
    // A chunk that claims more than the file holds ends the walk, so nothing is read past the
    // stream.
    if (at + 8 + size > rSize)
      break;
    if (id == MakeFourCC("fmt "))
      oggFormat = size >= 2 && (r[at + 8] | r[at + 9] << 8) == 0x674F;
    if (id == MakeFourCC("data")) {
      data = r + at + 8;
      dataSize = size;
    }
    // Chunks start at even offsets: a content of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  Check(oggFormat, "format tag 0x674F");
  // The data size counts the zero byte that pads odd Ogg data to an even length.
  if (data != nullptr && (dataSize & 1) == 0 && dataSize == plainStream.size() + 1 &&
      data[dataSize - 1] == 0)
    --dataSize;
  // The sizes must match exactly, hence the step above: a plain stream of 5001 bytes is stored as
  // 5002, and the padding byte is taken off again before the comparison.
  Check(
      data != nullptr && SamePagesButSerial(plainStream.data(), plainStream.size(), data, dataSize),
      "the RIFF file wraps the same packets as the plain stream");

  // A missing data chunk does not fail this check, since the check before it has already counted
  // that.
  Check(WriteWholeFile("host-plain.ogg", plainStream.data(), plainStream.size()) &&
            WriteWholeFile("host-riff.wav", r, rSize) &&
            (data == nullptr || WriteWholeFile("host-riff-data.ogg", data, dataSize)),
        "outputs written");

  // Release ends each object: the core no longer knows it.
  CheckEqual(plain->Release(), 0, "Release of the last reference");
  CheckEqual(coreGetObjectFourCC(plain), 0, "the released object is gone");
  CheckEqual(riff->Release(), 0, "Release of the RIFF encoder");
  CheckEqual(cancelled->Release(), 0, "Release of the cancelled encoder");
  CheckEqual(coreGetObjectFourCC(cancelled), 0, "the cancelled object is gone");
  // The record came from copyParam, so it goes back through the module's own freeParam, and only
  // after the encoders that were given it have been released.
  CheckEqual(table.freeParam(param), 0, "FreeParam");

  Print("frames ");
  PrintNumber(kFrames);
  Print(" channels ");
  PrintNumber(kChannels);
  Print("\n");
  return failures;
}

}  // namespace

// The system enters here directly, in place of a C runtime's startup code. Nothing runs
// constructors of global objects, so the globals of this program must do with constant or zero
// initial values.
extern "C" int mainCRTStartup() {
  ExitProcess(static_cast<unsigned int>(Run()));
}
