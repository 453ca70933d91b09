// The module as the host sees it: its exports, the information record and the class table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "framework/host_control.h"
#include "loaded_module.h"
#include "platform/win_ui.h"
#include "support/component_calls.h"
#include "support/temp_settings_folder.h"
#include "vss/core.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"
#include "vss/vcom.h"

namespace {

// Reaches the module as a host does: the export fills `info_`, and a function pointer in that
// record fills `table_`, through which the tests make their further calls. Members are built in
// declaration order and destroyed in reverse, so the module is unloaded while the temporary folder
// still exists.
class PluginEntryTest : public ::testing::Test {
 protected:
  // Each step needs the one before it, so the fatal checks end the chain before a null pointer is
  // called. A fatal failure here also keeps the test body from running.
  void SetUp() override {
    ASSERT_NE(module_.getPluginInfo(), nullptr);
    ASSERT_EQ(module_.getPluginInfo()(&info_), VSS_OK);
    ASSERT_NE(info_.getClassTable, nullptr);
    ASSERT_EQ(info_.getClassTable(&table_), VSS_OK);
  }

  support::TempSettingsFolder folder_;  // chosen before the module builds its settings path
  support::LoadedModule module_;
  // Both records start zeroed, so a function pointer the module did not fill shows up as null.
  VSSPluginInfo info_{};
  VSSClassTable table_{};
};

TEST_F(PluginEntryTest, InformationRecordHoldsTheTexts) {
  EXPECT_EQ(info_.version, 0x2500u);
  EXPECT_STREQ(info_.description,
               "Ogg Vorbis aotuv beta4.51 Encoder for Sound Player Verinde [051107]");
  EXPECT_STREQ(info_.shortName, "Ogg Vorbis aotuv beta4.51 Encoder [051107]");
  EXPECT_GT(std::strlen(info_.author), 0u);
  EXPECT_GT(std::strlen(info_.homePage), 0u);
  EXPECT_EQ(info_.reserved1, 0u);
  EXPECT_EQ(info_.reserved2, 0u);
}

TEST_F(PluginEntryTest, ClassTableNamesBothClasses) {
  // Fatal, because entries 0 and 1 of each column are read next.
  ASSERT_EQ(table_.count, 2u);
  // Spelled as numbers to pin the byte order: the first letter sits in the lowest byte, so
  // 0x57464241 holds 41 42 46 57 from the bottom up, which is "ABFW".
  EXPECT_EQ(table_.fourCCs[0], 0x57464241u);
  EXPECT_EQ(table_.fourCCs[1], 0x46424F41u);
  EXPECT_STREQ(table_.names[0], "Ogg Vorbis aotuv beta4.51 Encoder");
  EXPECT_STREQ(table_.names[1], "RIFF Ogg Vorbis File aotuv beta4.51 Encoder");
  EXPECT_STREQ(table_.extensions[0], "ogg");
  EXPECT_STREQ(table_.extensions[1], "wav");
}

TEST_F(PluginEntryTest, NullRecordsAreRefused) {
  EXPECT_EQ(module_.getPluginInfo()(nullptr), VSS_ERR_BAD_PARAM);
  EXPECT_EQ(info_.getClassTable(nullptr), VSS_ERR_BAD_PARAM);
}

TEST_F(PluginEntryTest, CreateInstanceByFourCC) {
  struct Case {
    VssULong fourCC;
    VssULong expected;
  };
  const Case cases[] = {
      {kFourCC_ABFW, VSS_OK},
      {kFourCC_AOBF, VSS_OK},
      {MakeFourCC("WFBA"), VSS_ERR_NO_SUCH_CLASS},  // "ABFW" byte-reversed
      {kFourCC_VSSE, VSS_ERR_NO_SUCH_CLASS},
  };
  for (const Case& c : cases) {
    // A non-null marker that a refused code must leave in place, so even storing null on refusal
    // would fail the test.
    Class_VCOM* sentinel = reinterpret_cast<Class_VCOM*>(0x1234);
    Class_VCOM* object = sentinel;
    EXPECT_EQ(table_.createInstance(c.fourCC, &object), c.expected) << std::hex << c.fourCC;
    if (c.expected == VSS_OK) {
      ASSERT_NE(object, nullptr);
      // Holds for kFourCC_AOBF as well: an object created under either code reports kFourCC_ABFW.
      EXPECT_EQ(SupportGetFourCC(object), kFourCC_ABFW);
      EXPECT_EQ(SupportGetRefCount(object), 1);
      EXPECT_EQ(SupportRelease(object), 0);
    } else {
      EXPECT_EQ(object, sentinel);
    }
  }
  // A known class with nowhere to put the object gives VSS_FAIL, not the VSS_ERR_BAD_PARAM that
  // null records get.
  EXPECT_EQ(table_.createInstance(kFourCC_AOBF, nullptr), VSS_FAIL);
}

TEST_F(PluginEntryTest, DialogIsOnlyForOurClasses) {
  VorbisEncParam* slot = nullptr;
  EXPECT_EQ(table_.createDialog(MakeFourCC("WFBA"), 0, nullptr, &slot), nullptr);
  EXPECT_EQ(table_.createDialog(kFourCC_VSTM, 0, nullptr, &slot), nullptr);
  EXPECT_EQ(slot, nullptr);
}

// The record in `slot` outlives the window, and the caller frees it through freeParam once the
// window is destroyed. Bitrate 192 differs from the default 128, so finding it proves that the
// file was read.
TEST_F(PluginEntryTest, DialogOpensOnTheHostsSlotForBothClasses) {
  folder_.writeCfg("[aotuvEncoder]\r\nBitrate=192\r\n");
  for (VssULong fourCC : {kFourCC_ABFW, kFourCC_AOBF}) {
    VorbisEncParam* slot = nullptr;
    auto window = static_cast<HWND>(table_.createDialog(fourCC, 0, nullptr, &slot));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Bitrate, 192);
    auto dialogs = CoreListDialogs();
    EXPECT_NE(std::find(dialogs.begin(), dialogs.end(), window), dialogs.end());

    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
    // The list is fetched again; `window` is by now only a value to search for.
    dialogs = CoreListDialogs();
    EXPECT_EQ(std::find(dialogs.begin(), dialogs.end(), window), dialogs.end());
    table_.freeParam(slot);
  }
}

TEST_F(PluginEntryTest, LoadParamReadsTheSettingsFile) {
  folder_.writeCfg("[aotuvEncoder]\r\nBitrate=192\r\nQuality=55\r\n");
  long before = CoreLiveAllocations();
  VorbisEncParam* record = nullptr;
  ASSERT_EQ(table_.loadParam(kFourCC_AOBF, &record), 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->FourCC, kFourCC_ABFW);
  EXPECT_EQ(record->Size, 32u);
  EXPECT_EQ(record->Bitrate, 192);
  EXPECT_EQ(record->Quality, 55);
  EXPECT_EQ(CoreLiveAllocations(), before + 1);
  EXPECT_EQ(table_.freeParam(record), VSS_OK);
  EXPECT_EQ(CoreLiveAllocations(), before);

  VorbisEncParam* untouched = reinterpret_cast<VorbisEncParam*>(0x1234);
  EXPECT_EQ(table_.loadParam(kFourCC_VSSE, &untouched), -1);
  EXPECT_EQ(untouched, reinterpret_cast<VorbisEncParam*>(0x1234));

  CoreFailAllocationsAfter(0);
  // `record` still holds the address freed above, so the null found below must have been stored by
  // this failing call. An unknown class leaves the pointer alone, while a failed allocation clears
  // it.
  EXPECT_EQ(table_.loadParam(kFourCC_ABFW, &record), -1);
  CoreFailAllocationsAfter(-1);
  EXPECT_EQ(record, nullptr);
}

TEST_F(PluginEntryTest, CopyParamCopiesAllBytesWithoutCheckingThem) {
  // Values the settings reader would not produce, such as a foreign tag and a bitrate of 7. The
  // comparison spans sizeof the record, not its Size field of 99, so one adjusted byte fails.
  VorbisEncParam odd{MakeFourCC("XXXX"), 99, 0xFFFFFFFF, 7, -3, 12, 34, 56};
  VorbisEncParam* copy = nullptr;
  ASSERT_EQ(table_.copyParam(kFourCC_ABFW, &copy, &odd), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, &odd, sizeof odd), 0);
  table_.freeParam(copy);

  VorbisEncParam* untouched = reinterpret_cast<VorbisEncParam*>(0x1234);
  EXPECT_EQ(table_.copyParam(MakeFourCC("WFBA"), &untouched, &odd), -1);
  EXPECT_EQ(untouched, reinterpret_cast<VorbisEncParam*>(0x1234));

  CoreFailAllocationsAfter(0);
  EXPECT_EQ(table_.copyParam(kFourCC_AOBF, &untouched, &odd), -1);
  CoreFailAllocationsAfter(-1);
  EXPECT_EQ(untouched, nullptr);
}

#if !defined(_WIN32)
// The host finds the module only by name; nothing else of ours may leak into its symbol table.
// (The Windows build reads the DLL's export table in tests/windows/.)
TEST(PluginExports, OnlyTheNamedExportsAreVisible) {
  std::string command = "nm -D --defined-only -C " + support::BinDir() + "/RoRovidu.vss";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    // A line reads "address type name", so the name starts after the second space. Taking all the
    // rest keeps demangled names with spaces of their own whole, such as
    // "Class_RORoviduEnc::Create(void const*)".
    std::size_t space = text.find(' ', text.find(' ') + 1);
    std::string name = text.substr(space + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
      name.pop_back();
    names.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0);

  for (const char* required :
       {"VSSGetPluginInfo", "CreateInstance_RORoviduEnc", "CreateInstance_RKRIFFVorbisEnc",
        "Class_RORoviduEnc::ProcessData()", "Class_RORoviduEnc::Create(void const*)"}) {
    EXPECT_EQ(names.count(required), 1u) << required;
  }
  for (const std::string& name : names) {
    // The class name may stand anywhere, because demangled entries such as "vtable for
    // Class_RORoviduEnc" do not begin with it.
    bool ours = name == "VSSGetPluginInfo" || name.rfind("CreateInstance_", 0) == 0 ||
                name.find("Class_RORoviduEnc") != std::string::npos;
    EXPECT_TRUE(ours) << "unexpected export: " << name;
  }
}
#endif

}  // namespace
