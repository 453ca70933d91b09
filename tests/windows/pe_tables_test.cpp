// The built files' PE tables: what each exports, under which names or numbers, and what each
// imports from where. A host finds the module, and the module the host's libraries, only
// through these tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "pe_image.h"

namespace {

using support::PeImage;

// The directory comes from the environment so that the tests can run from anywhere; without the
// variable the files are looked for in the current directory.
std::string BinDir() {
  const char* dir = std::getenv("ROROVIDU_BIN_DIR");
  return dir != nullptr ? dir : ".";
}

PeImage Read(const std::string& file) {
  const auto image = support::ReadPeImage(BinDir() + "/" + file);
  if (!image) {
    // ADD_FAILURE records the failure and lets the function go on, which the fatal macros cannot
    // do here because they need a function returning void. The caller gets an empty image, so its
    // own checks against expected contents are likely to fail as well.
    ADD_FAILURE() << file << " is missing or no PE image";
    return {};
  }
  return *image;
}

// Windows treats library names without regard to case, so both sides of a comparison go through
// here. The lambda takes an unsigned char because tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Exports known only by number are left out, and the set drops repeats. Tests that must notice
// either one also compare the size of image.exports.
std::set<std::string> NamedExports(const PeImage& image) {
  std::set<std::string> names;
  for (const auto& e : image.exports) {
    if (!e.name.empty())
      names.insert(e.name);
  }
  return names;
}

// The result points into image, so the image must be a named object that outlives it. Only the
// first entry for a library is found; null means that the image does not import from it.
const support::PeImportedLibrary* ImportsFrom(const PeImage& image, const std::string& library) {
  for (const auto& l : image.imports) {
    if (Lower(l.library) == Lower(library))
      return &l;
  }
  return nullptr;
}

// Puts both kinds of import into one set of strings: ordinal 18 becomes "#18", while a named
// import stays as it is. A library that is not imported gives an empty set, which makes later
// lookups by name fail without a separate check.
std::set<std::string> ImportedNames(const PeImage& image, const std::string& library) {
  std::set<std::string> names;
  if (const auto* from = ImportsFrom(image, library)) {
    for (const auto& i : from->imports)
      names.insert(i.ordinal ? "#" + std::to_string(*i.ordinal) : i.name);
  }
  return names;
}

constexpr std::uint16_t kMachineI386 = 0x14C;
// A single bit within the characteristics field, so it is tested with a mask and not by equality.
constexpr std::uint16_t kImageDll = 0x2000;
constexpr std::uint16_t kPe32 = 0x10B;

// The numbers the host's core library exports its functions under.
const std::set<std::string> kCoreOrdinals = {"#1",  "#3",  "#18", "#19", "#33", "#34",
                                             "#36", "#39", "#40", "#64", "#65"};

// Checks the header of each built file and holds its imports to a fixed list. A new dependency
// fails here until its lower-case name is added to that list.
TEST(PeTables, EveryFileIsA32BitImageNeedingOnlySystemLibrariesAndOurs) {
  // The GCC, C++ and thread runtimes are linked in: none of their DLLs may be asked for.
  const std::set<std::string> allowed = {
      "kernel32.dll", "user32.dll",  "comctl32.dll", "gdi32.dll",     "winmm.dll",
      "msvcrt.dll",   "shell32.dll", "advapi32.dll", "rklibcore.dll", "rkaflib.dll"};
  for (const char* file : {"RoRovidu.vss", "RKLibCore.dll", "RKAFLib.dll", "rorovidu.exe"}) {
    // Adds the file name to failures inside the loop, which would otherwise look alike for all
    // four files.
    SCOPED_TRACE(file);
    const PeImage image = Read(file);
    EXPECT_EQ(image.machine, kMachineI386);
    EXPECT_EQ(image.optionalMagic, kPe32);
    // The comparison works both ways: the three libraries must carry the DLL bit, and the program
    // must not.
    EXPECT_EQ((image.characteristics & kImageDll) != 0, std::string(file) != "rorovidu.exe");
    // This covers only the libraries named in the import table; one loaded at run time by name
    // would not show up here.
    for (const auto& library : image.imports)
      EXPECT_EQ(allowed.count(Lower(library.library)), 1u) << "imports " << library.library;
  }
}

// Which C++ ABI the classes speak decides how their members are named
// (cmake/RoroviduClassAbi.cmake).
#if defined(ROROVIDU_WINDOWS_ABI_MSVC)
constexpr bool kMsvcAbi = true;
#else
// An ordinary constant rather than more preprocessor blocks, so both sets of expected names are
// compiled in every build and a test picks one at run time.
constexpr bool kMsvcAbi = false;
#endif

// Microsoft's decoration: thiscall members (QAE, UAE, MAE, EAE), the scalar deleting destructor
// only in the tables (no ??_G export), the vbase destructor ??_D, the virtual tables ??_7 and the
// virtual-base tables ??_8 of each subobject.
const std::set<std::string> kMsvcModuleExports = {
    "??0Class_RORoviduEnc@@QAE@ABV0@@Z",
    "??0Class_RORoviduEnc@@QAE@K@Z",
    "??0Class_RORoviduEnc@@QAE@XZ",
    "??1Class_RORoviduEnc@@UAE@XZ",
    "??4Class_RORoviduEnc@@QAEAAV0@ABV0@@Z",
    "??_7Class_RORoviduEnc@@6BClass_VCOM@@@",
    "??_7Class_RORoviduEnc@@6BClass_VSSEncoder@@@",
    "??_8Class_RORoviduEnc@@7B0@@",
    "??_8Class_RORoviduEnc@@7BClass_VSSEncoder@@@",
    "??_DClass_RORoviduEnc@@QAEXXZ",
    "?AddInterface@Class_RORoviduEnc@@MAEKK@Z",
    "?Create@Class_RORoviduEnc@@UAEKPBX@Z",
    "?DeleteInterface@Class_RORoviduEnc@@MAEKXZ",
    "?ProcessData@Class_RORoviduEnc@@UAEKXZ",
    "?QueryInterface@Class_RORoviduEnc@@UAEKKPAPAX@Z",
    "?ResetData@Class_RORoviduEnc@@UAEKXZ",
    "CreateInstance_RKRIFFVorbisEnc",
    "CreateInstance_RORoviduEnc",
    "VSSGetPluginInfo",
};

const std::set<std::string> kMsvcCoreExports = {
    "??0Class_VCOM@@QAE@ABV0@@Z",
    "??0Class_VCOM@@QAE@XZ",
    "??0Class_VCOMLock@@QAE@AAVClass_VCOM@@@Z",
    "??1Class_VCOM@@UAE@XZ",
    "??1Class_VCOMLock@@QAE@XZ",
    "??2Class_VCOM@@SAPAXI@Z",
    "??3Class_VCOM@@SAXPAX@Z",
    "??4Class_VCOM@@QAEAAV0@ABV0@@Z",
    "??_7Class_VCOM@@6B@",
    "?AddInterface@Class_VCOM@@MAEKK@Z",
    "?AddRef@Class_VCOM@@UAEJXZ",
    "?Create@Class_VCOM@@UAEKPBX@Z",
    "?DecRef@Class_VCOM@@MAEJXZ",
    "?DeleteInstance@Class_VCOM@@UAEPAXXZ",
    "?DeleteInterface@Class_VCOM@@MAEKXZ",
    "?GetFourCC@Class_VCOM@@UAEKXZ",
    "?GetRefCount@Class_VCOM@@UAEJXZ",
    "?IsCreated@Class_VCOM@@UAEHXZ",
    "?LockObject@Class_VCOM@@EAEKXZ",
    "?QueryInterface@Class_VCOM@@UAEKKPAPAX@Z",
    "?Release@Class_VCOM@@UAEJXZ",
    "?ResetData@Class_VCOM@@UAEKXZ",
    "?SetCoreData@Class_VCOM@@MAEKPAXKK@Z",
    "?TryLock@Class_VCOMLock@@SAKAAVClass_VCOM@@@Z",
    "?TryLockObject@Class_VCOM@@EAEKXZ",
    "?UnLockObject@Class_VCOM@@EAEKXZ",
    "CoreFailAllocationsAfter",
    "CoreForgetComponent",
    "CoreLiveAllocations",
    "CoreRecordComponent",
    "CoreSetSettingsFolder",
    "_Z15CoreListDialogsv",
    "_Z18CoreListInterfacesv",
    "_Z23CoreListPreparedDialogsv",
};

const std::set<std::string> kMsvcEncoderLibraryExports = {
    "??0Class_VSSEncoder@@QAE@ABV0@@Z",
    "??0Class_VSSEncoder@@QAE@XZ",
    "??1Class_VSSEncoder@@UAE@XZ",
    "??4Class_VSSEncoder@@QAEAAV0@ABV0@@Z",
    "??_7Class_VSSEncoder@@6B0@@",
    "??_7Class_VSSEncoder@@6BClass_VCOM@@@",
    "??_8Class_VSSEncoder@@7B@",
    "??_DClass_VSSEncoder@@QAEXXZ",
    "?AddInterface@Class_VSSEncoder@@MAEKK@Z",
    "?DeleteInterface@Class_VSSEncoder@@MAEKXZ",
    "?QueryInterface@Class_VSSEncoder@@UAEKKPAPAX@Z",
    "?ResetData@Class_VSSEncoder@@UAEKXZ",
};

// Compares for equality, so an extra export fails just as a missing one does. In the GNU list C1
// and C2 are the complete and base constructors, D0 to D2 the destructors, _ZTV and _ZTT the
// virtual tables and their table, and _ZTv0_n the thunks that adjust this through a virtual base.
// Adding, removing or re-signing a virtual member changes several of these names at once.
TEST(PeTables, ModuleExportsExactlyItsEntriesAndItsClass) {
  const std::set<std::string> gnu = {
      "CreateInstance_RKRIFFVorbisEnc",
      "CreateInstance_RORoviduEnc",
      "VSSGetPluginInfo",
      "_ZN17Class_RORoviduEnc11ProcessDataEv",
      "_ZN17Class_RORoviduEnc12AddInterfaceEm",
      "_ZN17Class_RORoviduEnc14QueryInterfaceEmPPv",
      "_ZN17Class_RORoviduEnc15DeleteInterfaceEv",
      "_ZN17Class_RORoviduEnc6CreateEPKv",
      "_ZN17Class_RORoviduEnc9ResetDataEv",
      "_ZN17Class_RORoviduEncC1ERKS_",
      "_ZN17Class_RORoviduEncC1Em",
      "_ZN17Class_RORoviduEncC1Ev",
      "_ZN17Class_RORoviduEncC2ERKS_",
      "_ZN17Class_RORoviduEncC2Em",
      "_ZN17Class_RORoviduEncC2Ev",
      "_ZN17Class_RORoviduEncD0Ev",
      "_ZN17Class_RORoviduEncD1Ev",
      "_ZN17Class_RORoviduEncD2Ev",
      "_ZN17Class_RORoviduEncaSERKS_",
      "_ZTC17Class_RORoviduEnc8_16Class_VSSEncoder",
      "_ZTI17Class_RORoviduEnc",
      "_ZTT17Class_RORoviduEnc",
      "_ZTV17Class_RORoviduEnc",
      "_ZTv0_n12_N17Class_RORoviduEncD0Ev",
      "_ZTv0_n12_N17Class_RORoviduEncD1Ev",
      "_ZTv0_n16_N17Class_RORoviduEnc6CreateEPKv",
      "_ZTv0_n16_N17Class_RORoviduEncD0Ev",
      "_ZTv0_n16_N17Class_RORoviduEncD1Ev",
      "_ZTv0_n20_N17Class_RORoviduEnc11ProcessDataEv",
      "_ZTv0_n20_N17Class_RORoviduEnc9ResetDataEv",
      "_ZTv0_n24_N17Class_RORoviduEnc14QueryInterfaceEmPPv",
      "_ZTv0_n24_N17Class_RORoviduEnc9ResetDataEv",
      "_ZTv0_n28_N17Class_RORoviduEnc12AddInterfaceEm",
      "_ZTv0_n28_N17Class_RORoviduEnc14QueryInterfaceEmPPv",
      "_ZTv0_n32_N17Class_RORoviduEnc12AddInterfaceEm",
      "_ZTv0_n32_N17Class_RORoviduEnc15DeleteInterfaceEv",
      "_ZTv0_n36_N17Class_RORoviduEnc15DeleteInterfaceEv",
  };
  // Both operands are const sets, so the reference binds to the chosen one without a copy.
  const std::set<std::string>& expected = kMsvcAbi ? kMsvcModuleExports : gnu;
  const PeImage module = Read("RoRovidu.vss");
  EXPECT_EQ(NamedExports(module), expected);
  // NamedExports leaves out nameless entries, so the set alone would not reveal them. Equal counts
  // rule out both an export by number only and a name that is listed twice.
  EXPECT_EQ(module.exports.size(), expected.size()) << "every export has a name";
}

// The library has two kinds of export: class members and helpers that carry names, and functions
// that must be reachable by number alone. Giving one of the numbered functions a name breaks both
// comparisons, as it joins the first set and leaves the second.
TEST(PeTables, CoreLibraryExportsItsNumberedFunctionsByNumberOnly) {
  const std::set<std::string> gnu = {
      "CoreFailAllocationsAfter",
      "CoreForgetComponent",
      "CoreLiveAllocations",
      "CoreRecordComponent",
      "CoreSetSettingsFolder",
      "_Z15CoreListDialogsv",
      "_Z18CoreListInterfacesv",
      "_Z23CoreListPreparedDialogsv",
      "_ZN10Class_VCOM10LockObjectEv",
      "_ZN10Class_VCOM11GetRefCountEv",
      "_ZN10Class_VCOM11SetCoreDataEPvmm",
      "_ZN10Class_VCOM12AddInterfaceEm",
      "_ZN10Class_VCOM12UnLockObjectEv",
      "_ZN10Class_VCOM13TryLockObjectEv",
      "_ZN10Class_VCOM14DeleteInstanceEv",
      "_ZN10Class_VCOM14QueryInterfaceEmPPv",
      "_ZN10Class_VCOM15DeleteInterfaceEv",
      "_ZN10Class_VCOM6AddRefEv",
      "_ZN10Class_VCOM6CreateEPKv",
      "_ZN10Class_VCOM6DecRefEv",
      "_ZN10Class_VCOM7ReleaseEv",
      "_ZN10Class_VCOM9GetFourCCEv",
      "_ZN10Class_VCOM9IsCreatedEv",
      "_ZN10Class_VCOM9ResetDataEv",
      "_ZN10Class_VCOMC1ERKS_",
      "_ZN10Class_VCOMC1Ev",
      "_ZN10Class_VCOMC2ERKS_",
      "_ZN10Class_VCOMC2Ev",
      "_ZN10Class_VCOMD0Ev",
      "_ZN10Class_VCOMD1Ev",
      "_ZN10Class_VCOMD2Ev",
      "_ZN10Class_VCOMaSERKS_",
      "_ZN10Class_VCOMdlEPv",
      "_ZN10Class_VCOMnwEj",
      "_ZN14Class_VCOMLock7TryLockER10Class_VCOM",
      "_ZN14Class_VCOMLockC1ER10Class_VCOM",
      "_ZN14Class_VCOMLockC2ER10Class_VCOM",
      "_ZN14Class_VCOMLockD1Ev",
      "_ZN14Class_VCOMLockD2Ev",
      "_ZTI10Class_VCOM",
      "_ZTV10Class_VCOM",
  };
  const std::set<std::string>& named = kMsvcAbi ? kMsvcCoreExports : gnu;
  const PeImage core = Read("RKLibCore.dll");
  EXPECT_EQ(NamedExports(core), named);
  std::set<std::string> unnamed;
  for (const auto& e : core.exports) {
    // Written in the same "#18" form that ImportedNames uses, so one list of numbers serves for
    // both the exporting and the importing side.
    if (e.name.empty())
      unnamed.insert("#" + std::to_string(e.ordinal));
  }
  // The numbers of the named exports are not compared; only the nameless ones have to match the
  // list.
  EXPECT_EQ(unnamed, kCoreOrdinals);
}

// As with the module, both the set and the count must match, so this library may not export
// anything by number only.
TEST(PeTables, EncoderLibraryExportsItsClassByName) {
  const std::set<std::string> gnu = {
      "_ZN16Class_VSSEncoder12AddInterfaceEm",
      "_ZN16Class_VSSEncoder14QueryInterfaceEmPPv",
      "_ZN16Class_VSSEncoder15DeleteInterfaceEv",
      "_ZN16Class_VSSEncoder9ResetDataEv",
      "_ZN16Class_VSSEncoderC1Ev",
      "_ZN16Class_VSSEncoderC2Ev",
      "_ZN16Class_VSSEncoderD0Ev",
      "_ZN16Class_VSSEncoderD1Ev",
      "_ZN16Class_VSSEncoderD2Ev",
      "_ZTI16Class_VSSEncoder",
      "_ZTT16Class_VSSEncoder",
      "_ZTV16Class_VSSEncoder",
      "_ZTv0_n12_N16Class_VSSEncoderD0Ev",
      "_ZTv0_n12_N16Class_VSSEncoderD1Ev",
      "_ZTv0_n20_N16Class_VSSEncoder9ResetDataEv",
      "_ZTv0_n24_N16Class_VSSEncoder14QueryInterfaceEmPPv",
      "_ZTv0_n28_N16Class_VSSEncoder12AddInterfaceEm",
      "_ZTv0_n32_N16Class_VSSEncoder15DeleteInterfaceEv",
  };
  const std::set<std::string>& expected = kMsvcAbi ? kMsvcEncoderLibraryExports : gnu;
  const PeImage encoder = Read("RKAFLib.dll");
  EXPECT_EQ(NamedExports(encoder), expected);
  EXPECT_EQ(encoder.exports.size(), expected.size()) << "every export has a name";
}

// Looks at the same boundary from the importing side: the numbers the module asks for have to be
// those the core library exports without names, and what it imports by name has to belong to the
// classes.
TEST(PeTables, ModuleImportsTheCoreByNumberAndTheClassesByName) {
  const PeImage module = Read("RoRovidu.vss");
  std::set<std::string> byNumber;
  for (const std::string& name : ImportedNames(module, "RKLibCore.dll")) {
    if (name[0] == '#') {
      byNumber.insert(name);
    } else {
      // The two ABIs put the class in different places. Microsoft's names begin with a question
      // mark and carry the class after the member, as in ?AddRef@Class_VCOM@@UAEJXZ, so it is
      // searched for anywhere. In GNU names it comes first, and rfind from position 0 is a prefix
      // test, which turns away data such as _ZTV10Class_VCOM.
      const bool classMember =
          kMsvcAbi ? name.find("Class_VCOM@@") != std::string::npos && name[0] == '?'
                   : name.rfind("_ZN10Class_VCOM", 0) == 0;
      EXPECT_TRUE(classMember) << "imports by name " << name;
    }
  }
  // Equality means that the module has to use every number in the list; dropping the last call to
  // one of these functions fails the test.
  EXPECT_EQ(byNumber, kCoreOrdinals) << "every numbered function is used, each by its number";
  for (const std::string& name : ImportedNames(module, "RKAFLib.dll")) {
    // The 16 is the length that GNU mangling puts before the class name, so it matches thunks and
    // tables as well as members.
    EXPECT_NE(name.find(kMsvcAbi ? "Class_VSSEncoder@@" : "16Class_VSSEncoder"), std::string::npos)
        << name;
  }
  // The loop above passes when there is nothing to loop over, so this makes sure that the library
  // is imported at all.
  EXPECT_FALSE(ImportedNames(module, "RKAFLib.dll").empty());
}

// Checks that particular system functions are present, not that they are the only ones, so further
// imports from these libraries do no harm here. The names are exact and case-sensitive, including
// the A suffix of the ANSI versions, whereas the library names match in any case.
TEST(PeTables, ModuleCallsTheSystemsOwnFunctions) {
  const PeImage module = Read("RoRovidu.vss");
  const auto kernel = ImportedNames(module, "KERNEL32.dll");
  for (const char* name :
       {"DisableThreadLibraryCalls", "GetPrivateProfileStringA", "GetPrivateProfileIntA",
        "WritePrivateProfileStringA", "lstrcmpiA", "MultiByteToWideChar", "Sleep"}) {
    // A set holds a name at most once, so the count is 1 when it is imported and 0 when the
    // function or its whole library is absent.
    EXPECT_EQ(kernel.count(name), 1u) << name;
  }
  const auto user = ImportedNames(module, "USER32.dll");
  for (const char* name : {"CreateDialogParamA", "SendDlgItemMessageA", "wsprintfA", "SetPropA"})
    EXPECT_EQ(user.count(name), 1u) << name;
  EXPECT_EQ(ImportedNames(module, "WINMM.dll").count("timeGetTime"), 1u);
  // The C runtime's generator keeps its state per thread.
  const auto runtime = ImportedNames(module, "msvcrt.dll");
  // Both must come from the shared runtime: a private copy linked into the module would have a
  // state of its own, apart from the one that other users of msvcrt.dll seed and advance.
  EXPECT_EQ(runtime.count("srand"), 1u);
  EXPECT_EQ(runtime.count("rand"), 1u);
}

}  // namespace
