/*
 * Checks the encoder component through a test wrapper: which create records it takes or refuses,
 * what it holds afterwards, and how it is counted, registered, copied and reset. Tests of stored
 * state turn both the record given to Create and the values read back from the encoder into a
 * Stored, so one comparison covers all seven values. The parameterised suites start from a valid
 * record, let a small lambda alter it and then call Create, so a row shows the effect of its own
 * alteration. Host objects belong to the fixture and encoders are locals of the test body, so the
 * pointers an encoder stores stay valid for its whole life. The fixture also compares the core
 * heap's live block count before and after each body.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "framework/host_control.h"
#include "support/component_calls.h"
#include "support/encoder_object.h"
#include "support/memory_source.h"
#include "support/memory_stream.h"
#include "support/track_info_builder.h"
#include "vss/core.h"
#include "vss/create_info.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"
#include "vss/rorovidu_enc.h"

namespace {

using support::EncoderObject;
using support::MakeFormat;
using support::MemorySource;
using support::MemoryStream;
using support::TrackInfoBuilder;
using support::TrackInfoRecord;

// The two callbacks return different values, so their bodies differ. A linker that folds identical
// functions could otherwise give both the same address, and a stored pointer would no longer show
// which record it came from.
VssULong ProgressA(std::uintptr_t, std::int64_t) {
  return 0;
}
VssULong ProgressB(std::uintptr_t, std::int64_t) {
  return 1;
}

// The seven values Create stores, as the encoding pass would read them.
struct Stored {
  std::uintptr_t hostData;
  VSSAudioSource* source;
  VSSStream* stream;
  VorbisEncParam* param;
  const VSSTrackInfo* trackInfo;
  VSSProgressProc progressProc;
  std::uintptr_t progressData;

  // Compares member by member, so pointers match by address and not by what they point at. An
  // encoder that stored a pointer to a copy of the parameters would therefore compare unequal.
  bool operator==(const Stored&) const = default;
};

// The braces fill Stored by position. The two uintptr_t values, hostData and progressData, could
// be swapped without a compile error, so keep this order, the one in StoredOf and the member order
// in step.
Stored StoredIn(const support::EncoderObject& encoder) {
  const SupportEncoderValues values = encoder.values();
  return {values.hostData,  values.source,       values.stream,      values.param,
          values.trackInfo, values.progressProc, values.progressData};
}

Stored StoredOf(const VSSEncoderCreateInfo& info) {
  return {info.hostData,  info.source,       info.stream,      info.param,
          info.trackInfo, info.progressProc, info.progressData};
}

VorbisEncParam MakeParam() {
  // The second value is the record's Size, 32, which the refusal rows miss by one on either side
  // with 31 and 33. The first -1 is the bitrate, which selects quality mode, and the second is the
  // cut-off, which asks for none.
  return VorbisEncParam{kFourCC_ABFW, 32, 1, -1, 40, -1, 48, 352};
}

// Host objects for one Create; two sets let a test tell an earlier call's values from a later one.
struct HostObjects {
  // The source holds no samples because the tests here stop at Create and never run the encoding
  // pass.
  MemorySource source{MakeFormat(1, 2, 44100, 16), {}};
  MemoryStream stream;
  // Refusal rows write to this member through the record's param pointer. GoogleTest builds a new
  // fixture for each test, so such a change does not reach the next row.
  VorbisEncParam param = MakeParam();
  TrackInfoRecord track = TrackInfoBuilder().title("Title").build();

  // The record returned holds addresses of this object's members, so it must not be used after the
  // HostObjects is gone. Two calls on one object differ only in the arguments, which is why tests
  // that need different pointers take the second set.
  VSSEncoderCreateInfo info(std::uintptr_t hostData, VSSProgressProc progress,
                            std::uintptr_t progressData) {
    return VSSEncoderCreateInfo{kFourCC_VSSE, sizeof(VSSEncoderCreateInfo),
                                hostData,     &source,
                                &stream,      &param,
                                track.get(),  progress,
                                progressData};
  }
};

// Objects that a record under test may point at instead of the proper ones.
struct OddObjects {
  MemoryStream streamAsSource;
  // A proper source object whose reported code alone is wrong, so a refusal can only come from
  // checking that code.
  MemorySource sourceReportingVstm{MakeFormat(1, 2, 44100, 16), {}, kFourCC_VSTM};
  MemoryStream streamReportingVafc{kFourCC_VAFC};
  // Texts start 36 bytes into a track record, so 36 describes a bare head and 37 the smallest
  // record with a byte after it. The pair pins the limit from both sides: 36 is refused and 37
  // accepted.
  TrackInfoRecord trackSize36 = TrackInfoBuilder().sizeField(36).build();
  TrackInfoRecord trackSize37 = TrackInfoBuilder().sizeField(37).build();
  // Unsigned, so a Size with the top bit set is still "at least 37".
  TrackInfoRecord trackSizeTopBit = TrackInfoBuilder().sizeField(0x80000000u).build();
  TrackInfoRecord trackTagABFW = TrackInfoBuilder().fourCC(kFourCC_ABFW).build();
};

using RecordChange = std::function<void(VSSEncoderCreateInfo&, OddObjects&)>;

class EncoderTest : public ::testing::Test {
 protected:
  // Runs after the fixture's members are constructed, so whatever they allocated is already part
  // of the baseline and is not reported as a leak.
  void SetUp() override { baseline_ = CoreLiveAllocations(); }
  // Runs after the test body's locals are destroyed but before the fixture's members are, which
  // matches the moment the baseline was taken. An encoder must therefore be a local or be released
  // in the body.
  void TearDown() override {
    // Switches failure injection off first, so a body that returned early cannot leave it armed
    // for the next test.
    CoreFailAllocationsAfter(-1);
    EXPECT_EQ(CoreLiveAllocations(), baseline_) << "core heap blocks leaked";
  }

  HostObjects first_;
  HostObjects second_;
  OddObjects odd_;

 private:
  long baseline_ = 0;
};

TEST_F(EncoderTest, CreateStoresTheSevenValuesInRecordOrder) {
  EncoderObject encoder;
  EXPECT_EQ(encoder.IsCreated(), 0);
  // The two integers differ, so an encoder that exchanged hostData and progressData would fail the
  // comparison.
  VSSEncoderCreateInfo info = first_.info(0x1111, ProgressA, 0x2222);
  ASSERT_EQ(encoder.Create(&info), VSS_OK);
  EXPECT_EQ(encoder.IsCreated(), 1);
  EXPECT_EQ(StoredIn(encoder), StoredOf(info));

  // A later successful call replaces every value.
  VSSEncoderCreateInfo later = second_.info(0x3333, ProgressB, 0x4444);
  // No ResetData comes in between: Create on an object already created is allowed. The second host
  // set has other addresses, so a value left over from the first call would show.
  ASSERT_EQ(encoder.Create(&later), VSS_OK);
  EXPECT_EQ(StoredIn(encoder), StoredOf(later));
}

struct Acceptance {
  const char* name;
  // Applied to a record that is valid beforehand. The second argument lends it objects that live
  // as long as the fixture.
  RecordChange change;
};
// GoogleTest finds this by argument-dependent lookup. Without it, a failing row would be printed
// as the raw bytes of the struct.
void PrintTo(const Acceptance& c, std::ostream* os) {
  *os << c.name;
}

class CreateAcceptsTest : public EncoderTest, public ::testing::WithParamInterface<Acceptance> {};

// The expected values are taken from the record after the change, so a row that sets pointers to
// null also requires that the nulls themselves are stored.
TEST_P(CreateAcceptsTest, Accepts) {
  EncoderObject encoder;
  VSSEncoderCreateInfo info = first_.info(1, ProgressA, 2);
  GetParam().change(info, odd_);
  EXPECT_EQ(encoder.Create(&info), VSS_OK);
  EXPECT_EQ(encoder.IsCreated(), 1);
  EXPECT_EQ(StoredIn(encoder), StoredOf(info));
}

INSTANTIATE_TEST_SUITE_P(
    Records, CreateAcceptsTest,
    ::testing::Values(Acceptance{"TagABFW", [](auto& i, auto&) { i.tag = kFourCC_ABFW; }},
                      Acceptance{"TagAOBF", [](auto& i, auto&) { i.tag = kFourCC_AOBF; }},
                      Acceptance{"NoParamNoTrackInfoNoProgress",
                                 [](auto& i, auto&) {
                                   // These three pointers are optional. Create keeps them as null
                                   // and puts no defaults in their place.
                                   i.param = nullptr;
                                   i.trackInfo = nullptr;
                                   i.progressProc = nullptr;
                                 }},
                      Acceptance{"TrackInfoSize37",
                                 [](auto& i, auto& o) { i.trackInfo = o.trackSize37.get(); }},
                      Acceptance{"TrackInfoSizeTopBitSet",
                                 [](auto& i, auto& o) { i.trackInfo = o.trackSizeTopBit.get(); }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct Refusal {
  const char* name;
  RecordChange change;
  VssULong status;
};
void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class CreateRefusesTest : public EncoderTest, public ::testing::WithParamInterface<Refusal> {};

// Tries each bad record on an encoder that was never created and on one that was. The first shows
// that a refusal leaves nothing half stored, the second that it does not clear or overwrite an
// earlier success.
TEST_P(CreateRefusesTest, WithItsCodeAndChangesNothing) {
  EncoderObject fresh;
  EncoderObject earlier;
  // Built from the second host set, because some rows write into the first set's param. Sharing it
  // would alter the parameters the earlier encoder points at and make its stored addresses match
  // the bad record's.
  VSSEncoderCreateInfo good = second_.info(7, ProgressB, 8);
  ASSERT_EQ(earlier.Create(&good), VSS_OK);

  VSSEncoderCreateInfo bad = first_.info(1, ProgressA, 2);
  GetParam().change(bad, odd_);

  EXPECT_EQ(fresh.Create(&bad), GetParam().status);
  EXPECT_EQ(fresh.IsCreated(), 0);
  // Stored{} is all zeros and null pointers, so this also requires a new encoder to start out
  // zeroed.
  EXPECT_EQ(StoredIn(fresh), Stored{});

  EXPECT_EQ(earlier.Create(&bad), GetParam().status);
  EXPECT_EQ(earlier.IsCreated(), 1);
  EXPECT_EQ(StoredIn(earlier), StoredOf(good));
}

INSTANTIATE_TEST_SUITE_P(
    Records, CreateRefusesTest,
    ::testing::Values(
        // The tag is tested before the size, the size before everything else.
        Refusal{"VsseSize35", [](auto& i, auto&) { i.size = 35; }, VSS_ERR_BAD_SIZE},
        Refusal{"BadTagSize35",
                [](auto& i, auto&) {
                  // Both fields are wrong here, and the answer has to be the tag's code. With the
                  // row above, where only the size is wrong, this fixes the order of the two
                  // checks.
                  i.tag = MakeFourCC("XXXX");
                  i.size = 35;
                },
                VSS_ERR_BAD_TAG},
        Refusal{"ByteReversedABFW", [](auto& i, auto&) { i.tag = MakeFourCC("WFBA"); },
                VSS_ERR_BAD_TAG},
        Refusal{"TagVAFC", [](auto& i, auto&) { i.tag = kFourCC_VAFC; }, VSS_ERR_BAD_TAG},
        Refusal{"SizePlusOne", [](auto& i, auto&) { ++i.size; }, VSS_ERR_BAD_SIZE},
        Refusal{"SizeZeroWithNullSource",
                [](auto& i, auto&) {
                  // The null source would give VSS_ERR_BAD_PARAM by itself. Getting the size code
                  // shows that the size is tested first.
                  i.size = 0;
                  i.source = nullptr;
                },
                VSS_ERR_BAD_SIZE},
        Refusal{"NullSource", [](auto& i, auto&) { i.source = nullptr; }, VSS_ERR_BAD_PARAM},
        Refusal{"SourceIsAStream",
                [](auto& i, auto& o) {
                  // The static_cast picks the VSSStream base inside the object, whose address may
                  // differ from the object's own. The reinterpret_cast then changes only the type,
                  // so Create meets a real stream where it expects a source.
                  i.source =
                      reinterpret_cast<VSSAudioSource*>(static_cast<VSSStream*>(&o.streamAsSource));
                },
                VSS_ERR_BAD_PARAM},
        Refusal{"SourceReportsVSTM", [](auto& i, auto& o) { i.source = &o.sourceReportingVstm; },
                VSS_ERR_BAD_PARAM},
        Refusal{"NullStream", [](auto& i, auto&) { i.stream = nullptr; }, VSS_ERR_BAD_PARAM},
        Refusal{"StreamReportsVAFC", [](auto& i, auto& o) { i.stream = &o.streamReportingVafc; },
                VSS_ERR_BAD_PARAM},
        Refusal{"ParamTagAOBF", [](auto& i, auto&) { i.param->FourCC = kFourCC_AOBF; },
                VSS_ERR_BAD_PARAM},
        Refusal{"ParamSize33", [](auto& i, auto&) { i.param->Size = 33; }, VSS_ERR_BAD_PARAM},
        Refusal{"ParamSize31", [](auto& i, auto&) { i.param->Size = 31; }, VSS_ERR_BAD_PARAM},
        Refusal{"TrackInfoSize36", [](auto& i, auto& o) { i.trackInfo = o.trackSize36.get(); },
                VSS_ERR_BAD_PARAM},
        Refusal{"TrackInfoTagABFW", [](auto& i, auto& o) { i.trackInfo = o.trackTagABFW.get(); },
                VSS_ERR_BAD_PARAM}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The mode is 2 and the object already created, so both the mode and the stored values would show
// any write made before the null test.
TEST_F(EncoderTest, NullCreateRecordIsRefusedWithoutTouchingTheObject) {
  EncoderObject encoder(2);
  VSSEncoderCreateInfo info = first_.info(1, ProgressA, 2);
  ASSERT_EQ(encoder.Create(&info), VSS_OK);
  EXPECT_EQ(encoder.Create(nullptr), VSS_ERR_BAD_PARAM);
  EXPECT_EQ(encoder.IsCreated(), 1);
  EXPECT_EQ(StoredIn(encoder), StoredOf(info));
  EXPECT_EQ(encoder.mode(), 2u);
}

struct Factory {
  const char* name;
  VssULong (*make)(Class_VCOM**);
  // The mode the factory must choose: 0 for the plain class and 2 for the RIFF one.
  VssULong mode;
};
void PrintTo(const Factory& c, std::ostream* os) {
  *os << c.name;
}

class FactoryTest : public EncoderTest, public ::testing::WithParamInterface<Factory> {};

TEST_P(FactoryTest, MakesAnEncoderWithOneReferenceAndIdentityABFW) {
  Class_VCOM* component = nullptr;
  ASSERT_EQ(GetParam().make(&component), VSS_OK);
  ASSERT_NE(component, nullptr);
  // C++ does not allow a static_cast down from a virtual base, so the way from component to
  // encoder goes through a helper.
  SupportEncoder* encoder = SupportEncoderOf(component);
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(SupportEncoderMode(encoder), GetParam().mode);
  EXPECT_EQ(SupportGetFourCC(component), kFourCC_ABFW);
  EXPECT_EQ(SupportGetRefCount(component), 1);
  // The factory only constructs the object; Create remains a separate step for the caller.
  EXPECT_EQ(SupportIsCreated(component), 0);
  // The recorded range is the whole object, from its first byte to its last.
  auto* first = reinterpret_cast<const char*>(encoder);
  EXPECT_EQ(CoreGetObjectFourCC(first), kFourCC_ABFW);
  // The last byte lies at size - 1, since first + size is already one past the object.
  EXPECT_EQ(CoreGetObjectFourCC(first + SupportEncoderSize() - 1), kFourCC_ABFW);

  EXPECT_EQ(SupportRelease(component), 0);
  // TearDown checks that the object's block went back to the core heap.
}

// With nowhere to put the result the factory answers VSS_FAIL, not the VSS_ERR_BAD_PARAM that
// Create gives for a null record.
TEST_P(FactoryTest, NullOutIsRefused) {
  EXPECT_EQ(GetParam().make(nullptr), VSS_FAIL);
}

TEST_P(FactoryTest, AllocationFailureAnswersNull) {
  // Starts as a non-null value that is not a component, so the null seen at the end must have been
  // written by the factory.
  Class_VCOM* component = reinterpret_cast<Class_VCOM*>(&component);
  // Zero lets no further allocation succeed, so the factory's first one fails.
  CoreFailAllocationsAfter(0);
  EXPECT_EQ(GetParam().make(&component), VSS_FAIL);
  CoreFailAllocationsAfter(-1);
  EXPECT_EQ(component, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Both, FactoryTest,
                         ::testing::Values(Factory{"Plain", CreateInstance_RORoviduEnc, 0},
                                           Factory{"Riff", CreateInstance_RKRIFFVorbisEnc, 2}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(EncoderTest, QueryInterfaceABFWHandsOutTheCompleteObjectWithAReference) {
  Class_VCOM* component = nullptr;
  ASSERT_EQ(CreateInstance_RKRIFFVorbisEnc(&component), VSS_OK);
  SupportEncoder* encoder = SupportEncoderOf(component);
  ASSERT_NE(encoder, nullptr);
  // The virtual base sits elsewhere in the object, so the two addresses tell the answers apart.
  ASSERT_NE(static_cast<void*>(encoder), static_cast<void*>(component));

  void* answer = nullptr;
  EXPECT_EQ(SupportQueryInterface(component, kFourCC_ABFW, &answer), VSS_OK);
  EXPECT_EQ(answer, static_cast<void*>(encoder));
  EXPECT_EQ(SupportGetRefCount(component), 2);
  // Two references are outstanding, the factory's and the one QueryInterface added, so it takes
  // two releases to destroy the object.
  EXPECT_EQ(SupportRelease(component), 1);
  EXPECT_EQ(SupportRelease(component), 0);
}

TEST_F(EncoderTest, QueryInterfaceForwardsOtherIdsToTheBase) {
  EncoderObject encoder;
  // Points at itself so that it is not null beforehand; the failed query has to clear it and must
  // add no reference.
  void* answer = &answer;
  EXPECT_EQ(encoder.QueryInterface(kFourCC_AOBF, &answer), VSS_ERR_NO_INTERFACE);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(encoder.GetRefCount(), 1);

  // An interface the host registered for the component comes back through the base.
  int other = 0;
  // Only the address of other matters, as it stands for an interface pointer. The registration
  // must be removed before the function ends, or the registry would keep the address of a dead
  // local.
  CoreRegisterInterface(&other, encoder.component(), kFourCC_VSTM, 0);
  EXPECT_EQ(encoder.QueryInterface(kFourCC_VSTM, &answer), VSS_OK);
  EXPECT_EQ(answer, &other);
  EXPECT_EQ(encoder.GetRefCount(), 2);
  CoreUnregisterInterfaces(&other);
}

// Returns copies of the matching records, so a result taken before DeleteInterface stays readable
// after it. An empty vector means the pointer is not registered.
std::vector<CoreInterfaceRecord> RecordsFor(const void* interfacePointer) {
  std::vector<CoreInterfaceRecord> found;
  for (const CoreInterfaceRecord& record : CoreListInterfaces()) {
    if (record.interfacePointer == interfacePointer)
      found.push_back(record);
  }
  return found;
}

TEST_F(EncoderTest, AddInterfaceRegistersUnderABFWAndDeleteInterfaceRemovesIt) {
  EncoderObject encoder(2);
  const void* complete = encoder.complete();
  // Constructing an encoder must not register it; only AddInterface does.
  ASSERT_TRUE(RecordsFor(complete).empty());

  EXPECT_EQ(encoder.AddInterface(77), VSS_OK);
  auto records = RecordsFor(complete);
  ASSERT_EQ(records.size(), 1u);
  // The registry key is the complete object's address, while the component recorded with it is the
  // base pointer.
  EXPECT_EQ(records[0].component, encoder.component());
  EXPECT_EQ(records[0].fourCC, kFourCC_ABFW);
  EXPECT_EQ(records[0].value, 77u);

  EXPECT_EQ(encoder.DeleteInterface(), VSS_OK);
  EXPECT_TRUE(RecordsFor(complete).empty());
}

TEST_F(EncoderTest, CopiesCarryTheStateAndRecordTheirOwnIdentity) {
  EncoderObject original(2);
  VSSEncoderCreateInfo info = first_.info(5, ProgressA, 6);
  ASSERT_EQ(original.Create(&info), VSS_OK);
  // Raises the original's count to 2, so a copy that took over the count would report 2 and not
  // its own 1.
  original.AddRef();

  EncoderObject copy(original);
  EXPECT_EQ(copy.mode(), 2u);
  EXPECT_EQ(copy.IsCreated(), 1);
  EXPECT_EQ(StoredIn(copy), StoredOf(info));
  EXPECT_EQ(copy.GetRefCount(), 1);
  EXPECT_EQ(copy.GetFourCC(), kFourCC_ABFW);

  // The copy's range stays known after the original and its range are gone.
  EXPECT_EQ(original.Release(), 1);
  // This release destroys the original, so only the copy is asked from here on.
  EXPECT_EQ(original.Release(), 0);
  auto* first = static_cast<const char*>(copy.complete());
  EXPECT_EQ(CoreGetObjectFourCC(first), kFourCC_ABFW);
  EXPECT_EQ(CoreGetObjectFourCC(first + SupportEncoderSize() - 1), kFourCC_ABFW);
}

TEST_F(EncoderTest, AssignmentTakesTheStateButKeepsItsOwnReferences) {
  EncoderObject source(2);
  VSSEncoderCreateInfo info = first_.info(5, ProgressA, 6);
  ASSERT_EQ(source.Create(&info), VSS_OK);
  EncoderObject target;
  // The target now has two references and the source one, so an assignment that also copied the
  // count would show 1.
  target.AddRef();

  target = source;
  EXPECT_EQ(target.mode(), 2u);
  EXPECT_EQ(target.IsCreated(), 1);
  EXPECT_EQ(StoredIn(target), StoredOf(info));
  EXPECT_EQ(target.GetRefCount(), 2);
  EXPECT_EQ(CoreGetObjectFourCC(target.complete()), kFourCC_ABFW);
}

TEST_F(EncoderTest, ResetDataClearsTheStateButNotTheMode) {
  EncoderObject encoder(2);
  VSSEncoderCreateInfo info = first_.info(5, ProgressA, 6);
  ASSERT_EQ(encoder.Create(&info), VSS_OK);
  EXPECT_EQ(encoder.ResetData(), VSS_OK);
  EXPECT_EQ(encoder.IsCreated(), 0);
  // Everything Create stored is back to zero or null, as in an encoder never created. The mode is
  // set at construction and has to survive.
  EXPECT_EQ(StoredIn(encoder), Stored{});
  EXPECT_EQ(encoder.mode(), 2u);
}

}  // namespace
