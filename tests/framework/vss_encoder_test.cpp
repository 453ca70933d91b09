/*
 * Checks that an encoder starts with its fields empty, that a reset clears them together with the
 * created flag, and that lookup, copying and release work through its Class_VCOM part. The tests
 * hold the complete object's pointer for the field accessors and the registry, and convert it to
 * the component pointer for calls on the base class.
 */
#include "vss/vss_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "framework/encoder_probe.h"
#include "framework/host_control.h"
#include "framework/vcom_probes.h"
#include "support/component_calls.h"
#include "vss/core.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

// The encoder is the tests' own probe (encoder_probe.h), reached through its Class_VCOM part as a
// host reaches a module's: in the Windows build both are compiled in the C++ ABI the classes
// speak, which this file's compiler may not.
namespace {

constexpr VssULong kTestFourCC = MakeFourCC("TENC");

// An encoder held as a local variable would be.
struct EncoderDeleter {
  // SupportDelete takes the Class_VCOM part, so the complete object's pointer is converted first.
  // unique_ptr does not call this for null, so a refused allocation only fails the test's
  // assertion.
  void operator()(EncoderProbe* probe) const { SupportDelete(SupportEncoderProbeComponent(probe)); }
};
using OwnedEncoder = std::unique_ptr<EncoderProbe, EncoderDeleter>;

SupportEncoderValues ValuesOf(EncoderProbe* encoder) {
  SupportEncoderValues values{};
  SupportGetEncoderValues(encoder, &values);
  return values;
}

bool AllClear(const SupportEncoderValues& v) {
  return v.hostData == 0 && v.source == nullptr && v.stream == nullptr && v.param == nullptr &&
         v.trackInfo == nullptr && v.progressProc == nullptr && v.progressData == 0;
}

// What a derived Create leaves: every value set, the created flag raised.
void Fill(EncoderProbe* encoder) {
  // The encoder's own address serves as a non-null marker for the pointer fields and must not be
  // dereferenced through them. The values follow the order of the struct's members.
  const SupportEncoderValues values = {1,
                                       reinterpret_cast<VSSAudioSource*>(encoder),
                                       reinterpret_cast<VSSStream*>(encoder),
                                       reinterpret_cast<VorbisEncParam*>(encoder),
                                       reinterpret_cast<const VSSTrackInfo*>(encoder),
                                       [](std::uintptr_t, std::int64_t) -> VssULong { return 0; },
                                       2};
  SupportSetEncoderValues(encoder, &values);
  SupportMarkCreated(SupportEncoderProbeComponent(encoder));
}

TEST(VssEncoderTest, StartsEmptyAndResetClearsValuesAndCreatedFlag) {
  OwnedEncoder encoder(SupportNewEncoderProbe(nullptr, kTestFourCC));
  ASSERT_NE(encoder, nullptr);
  Class_VCOM* component = SupportEncoderProbeComponent(encoder.get());
  EXPECT_TRUE(AllClear(ValuesOf(encoder.get())));
  Fill(encoder.get());
  // Proves that Fill took effect; otherwise the check after the reset would pass even if the reset
  // did nothing.
  ASSERT_FALSE(AllClear(ValuesOf(encoder.get())));
  EXPECT_EQ(SupportResetData(component), VSS_OK);
  EXPECT_TRUE(AllClear(ValuesOf(encoder.get())));
  EXPECT_EQ(SupportIsCreated(component), 0);
}

TEST(VssEncoderTest, QueryInterfaceReachesTheRegistry) {
  OwnedEncoder encoder(SupportNewEncoderProbe(nullptr, kTestFourCC));
  ASSERT_NE(encoder, nullptr);
  Class_VCOM* component = SupportEncoderProbeComponent(encoder.get());
  void* out = nullptr;
  // The constructor recorded this fourCC as the object's identity, but that does not register an
  // interface, so the query finds none.
  EXPECT_EQ(SupportQueryInterface(component, kTestFourCC, &out), VSS_ERR_NO_INTERFACE);
  EXPECT_EQ(SupportAddInterface(component, 5), VSS_OK);
  EXPECT_EQ(SupportDeleteInterface(component), VSS_OK);

  // Registers the complete object as the interface and its Class_VCOM part as the owner, so the
  // query must return the former although it was asked through the latter.
  CoreRegisterInterface(encoder.get(), component, kTestFourCC, 5);
  EXPECT_EQ(SupportQueryInterface(component, kTestFourCC, &out), VSS_OK);
  EXPECT_EQ(out, static_cast<void*>(encoder.get()));
  EXPECT_EQ(SupportGetRefCount(component), 2);
  CoreUnregisterInterfaces(encoder.get());
  // Returns the reference taken by the query, from 2 to 1; the object itself is left to the
  // owner's deleter.
  SupportRelease(component);
}

TEST(VssEncoderTest, HeapEncoderIsReleasedThroughItsComponentPart) {
  const long before = CoreLiveAllocations();
  long destroyed = 0;
  EncoderProbe* encoder = SupportNewEncoderProbe(&destroyed, kTestFourCC);
  ASSERT_NE(encoder, nullptr);
  Class_VCOM* component = SupportEncoderProbeComponent(encoder);
  EXPECT_EQ(CoreGetObjectFourCC(component), kTestFourCC);
  EXPECT_EQ(SupportGetFourCC(component), kTestFourCC);

  // The copy shares the `destroyed` pointer, so its own destruction will add to the same counter.
  // It is declared later and therefore goes before the counter does.
  OwnedEncoder copy(SupportCopyEncoderProbe(encoder));
  ASSERT_NE(copy, nullptr);
  Class_VCOM* copied = SupportEncoderProbeComponent(copy.get());
  EXPECT_EQ(SupportGetRefCount(copied), 1);
  EXPECT_EQ(CoreGetObjectFourCC(copied), kTestFourCC);

  // The component pointer is not the address of the complete object, yet this last release must
  // destroy the whole encoder and return its block.
  EXPECT_EQ(SupportRelease(component), 0);
  EXPECT_EQ(destroyed, 1);
  // Two blocks were taken since `before` and one was returned.
  EXPECT_EQ(CoreLiveAllocations(), before + 1) << "only the copy's block is left";
  EXPECT_EQ(CoreGetObjectFourCC(copied), kTestFourCC)
      << "the source's destruction must not take the copy's record with it";
}

}  // namespace
