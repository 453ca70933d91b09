// The profile functions on a file of any bytes: reads in all three forms at every buffer size,
// writes and removals read back, and the settings record read, written and read again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/win_profile.h"
#include "settings/encoder_cfg.h"
#include "settings/settings_path.h"
#include "vss/core.h"

namespace {

// Set once at start-up. Each helper works on this one file, so a step sees what the earlier steps
// of the same input left in it.
std::string cfgPath;

// The abort is what turns a failed check into a crash the fuzzer reports.
void Fail(const char* what) {
  std::fprintf(stderr, "profile fuzz: %s\n", what);
  std::abort();
}

// Truncating drops what the previous input left. The stream closes on return, before a profile
// function opens the file.
void WriteFile(const std::string& bytes) {
  std::ofstream out(cfgPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names and values that survive a write unchanged: no blanks, quotes, brackets or line ends.
bool Plain(const std::string& text) {
  if (text.empty())
    return false;
  for (char c : text) {
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit)
      return false;
  }
  return true;
}

// The pointer leads into `text`, which must outlive its use.
const char* OrNull(const std::string& text, bool null) {
  return null ? nullptr : text.c_str();
}

// The answer with room to spare, then every smaller buffer, each exactly its size so that a
// write past the end shows.
void ReadAtEverySize(const char* section, const char* key, const char* defaultText) {
  // A null section asks for the section names, a null key for the keys of one section. Both answer
  // NUL-separated names, which are cut by another rule than a single value.
  const bool listForm = section == nullptr || key == nullptr;
  std::vector<char> roomy(1 << 16);
  const DWORD whole = GetPrivateProfileStringA(section, key, defaultText, roomy.data(),
                                               static_cast<DWORD>(roomy.size()), cfgPath.c_str());
  // An answer cut to fit would report size - 1 or size - 2, so a count of 65534 or more may be
  // incomplete and cannot serve as the reference.
  if (whole >= roomy.size() - 2)
    return;  // a file this large is not what the sizes below are about
  // Running to whole + 2 covers the cuts and the first sizes where all fits. For the value "192",
  // whole is 3: size 3 must copy 2 characters, sizes 4 and 5 must copy 3.
  for (DWORD size = 0; size <= whole + 2; ++size) {
    std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : size]);
    // Size 0 goes in with a null buffer. There is no answer to check then; the call only has to
    // return.
    char* target = size == 0 ? nullptr : buffer.get();
    const DWORD copied =
        GetPrivateProfileStringA(section, key, defaultText, target, size, cfgPath.c_str());
    if (size == 0)
      continue;
    if (copied >= size)
      Fail("answered a count that does not fit the buffer");
    if (buffer[copied] != '\0')
      Fail("the answer is not NUL-terminated at the count");
    if (std::memcmp(buffer.get(), roomy.data(), copied) != 0)
      Fail("a smaller buffer holds something other than the start of the answer");
    if (!listForm && copied != std::min<DWORD>(whole, size - 1))
      Fail("a value was cut to something other than size - 1");
    // A list ends with two NULs, so one cut short leaves two bytes free. Size 1 has no room for
    // both and is left out of this check.
    if (listForm && size >= 2 && copied < whole && copied != size - 2)
      Fail("a list cut short does not answer size - 2");
  }
}

// Only ASCII letters are folded; other bytes must match exactly. Lengths are compared first, so
// the loop stays inside both texts.
bool SameName(const char* a, const std::string& b) {
  if (std::strlen(a) != b.size())
    return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// How often `name` stands in a names list as the list forms give it.
int Occurrences(const char* section, const std::string& name) {
  // A null `section` counts among the section names, otherwise among that section's keys. The walk
  // hops from NUL to NUL and stops at the empty name that ends the list.
  std::vector<char> list(1 << 16);
  GetPrivateProfileStringA(section, nullptr, "", list.data(), static_cast<DWORD>(list.size()),
                           cfgPath.c_str());
  int count = 0;
  for (const char* at = list.data(); *at != '\0'; at += std::strlen(at) + 1)
    count += SameName(at, name) ? 1 : 0;
  return count;
}

void WriteAndReadBack(const std::string& section, const std::string& key, const std::string& value,
                      bool nullKey, bool nullValue) {
  const char* keyArg = OrNull(key, nullKey);
  // A null key removes the whole section, so the value is passed as null along with it.
  const char* valueArg = OrNull(value, nullValue || nullKey);
  // A removal takes the first section or key of that name; one that stands twice still reads
  // after it, as on Windows, so removals are read back only where the name is alone.
  const bool removal = nullKey || nullValue;
  // This has to be counted before the write, while the duplicates are still there. A count of 0
  // passes too: removing what is absent must leave it absent.
  const bool alone = !removal || (Occurrences(nullptr, section) <= 1 &&
                                  (nullKey || Occurrences(section.c_str(), key) <= 1));
  // A refused write ends the step, with nothing claimed about the file.
  if (!WritePrivateProfileStringA(section.c_str(), keyArg, valueArg, cfgPath.c_str()))
    return;
  // Odd names and values are still written, to exercise the writer; only the comparison is skipped
  // for them.
  if (!alone || !Plain(section) || !Plain(key) || (!removal && !Plain(value)))
    return;
  // Values come from ShortText, whose single length byte limits them to 255 characters, so 512 is
  // enough. "-absent-" contains hyphens, which Plain refuses, so it cannot be confused with a
  // value that was written.
  char text[512];
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "-absent-", text, sizeof text,
                           cfgPath.c_str());
  const std::string expected = (nullKey || nullValue) ? "-absent-" : value;
  if (expected != text)
    Fail("a value written or removed does not read back so");
}

// Compares raw bytes, so padding, if the struct has it, counts as well as the fields.
bool SameRecord(const VorbisEncParam& a, const VorbisEncParam& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first read may meet arbitrary text, so it is not judged. What it yields is written out, and
// the second read must give the same record. Both records belong to this function and are compared
// before they are freed.
void SettingsRoundTrip() {
  std::strcpy(rorovidu::settingsPath, cfgPath.c_str());
  VorbisEncParam* first = rorovidu::ReadEncoderCfg();
  if (first == nullptr)
    Fail("ReadEncoderCfg answered null with memory to spare");
  rorovidu::WriteEncoderCfg(*first);
  VorbisEncParam* second = rorovidu::ReadEncoderCfg();
  const bool same = SameRecord(*first, *second);
  CoreFree(first);
  CoreFree(second);
  if (!same)
    Fail("a record written to Encoder.cfg reads back different");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using fuzz::SeedWriter;
  const std::string cfg =
      "[aotuvEncoder]\r\nUseChannelCoupling=FALSE\r\nBitrate=192\r\nQuality = 55\r\n"
      "LPF CutOff Freq=\"17000\"\r\nUseBitrateLimit=TRUE\r\nMinBitrate=64\r\n[x]\r\nk=v\r\n";
  // Fields must follow the order in which LLVMFuzzerTestOneInput takes them. The last seed starts
  // from an empty file, writes k=v into [s] (nulls 0), removes the key again (nulls 2) and ends
  // with a settings round trip.
  fuzz::WriteSeedsIfAsked(*argc, *argv,
                          {
                              SeedWriter()
                                  .U16(cfg.size())
                                  .Bytes(cfg)
                                  .U8(0)
                                  .ShortText("aotuvEncoder")
                                  .ShortText("Bitrate")
                                  .ShortText("d")
                                  .U8(1)
                                  .U8(2)
                                  .ShortText("aotuvEncoder")
                                  .U8(5)
                                  .bytes(),
                              SeedWriter()
                                  .U16(13)
                                  .Bytes("[abcd]\n[x]\nk=")
                                  .U8(1)
                                  .U8(2)
                                  .ShortText("x")
                                  .U8(3)
                                  .ShortText("x")
                                  .ShortText("k")
                                  .U32(7)
                                  .bytes(),
                              SeedWriter()
                                  .U16(0)
                                  .U8(4)
                                  .ShortText("s")
                                  .ShortText("k")
                                  .ShortText("v")
                                  .U8(0)
                                  .U8(4)
                                  .ShortText("s")
                                  .ShortText("k")
                                  .ShortText("v")
                                  .U8(2)
                                  .U8(5)
                                  .bytes(),
                          });
  // Set after the seeds, so a run that only writes them makes no scratch folder.
  cfgPath = fuzz::ScratchFolder() + "/Encoder.cfg";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  WriteFile(input.Bytes(input.U16()));
  // Eight steps at most, since a single read step may try tens of thousands of buffer sizes.
  for (int step = 0; step < 8 && !input.empty(); ++step) {
    switch (input.U8() % 6) {
      case 0: {
        // Declarators are initialised left to right, which fixes section before key. As arguments
        // of one call, the two reads could happen in either order.
        const std::string section = input.ShortText(), key = input.ShortText();
        ReadAtEverySize(section.c_str(), key.c_str(), input.ShortText().c_str());
        break;
      }
      case 1:
        ReadAtEverySize(nullptr, nullptr, input.ShortText().c_str());
        break;
      case 2: {
        const std::string section = input.ShortText();
        ReadAtEverySize(section.c_str(), nullptr, "");
        break;
      }
      case 3: {
        const std::string section = input.ShortText(), key = input.ShortText();
        // The number is not checked; the call only has to survive the file and the names.
        GetPrivateProfileIntA(section.c_str(), key.c_str(), static_cast<INT>(input.U32()),
                              cfgPath.c_str());
        break;
      }
      case 4: {
        const std::string section = input.ShortText(), key = input.ShortText(),
                          value = input.ShortText();
        // Bit 0 makes the key null, bit 1 the value: 2 removes the key, 1 or 3 the section.
        const std::uint8_t nulls = input.U8();
        WriteAndReadBack(section, key, value, (nulls & 1) != 0, (nulls & 2) != 0);
        break;
      }
      default:
        SettingsRoundTrip();
        break;
    }
  }
  return 0;
}
