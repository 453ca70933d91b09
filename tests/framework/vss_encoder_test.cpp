#include "vss/vss_encoder.h"

#include <gtest/gtest.h>

#include <atomic>

#include "framework/host_control.h"
#include "vss/core.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace {

constexpr VssULong kTestFourCC = MakeFourCC("TENC");

// Shaped like a module's encoder: virtual bases, identity recorded by every constructor.
class TestEncoder : public virtual Class_VSSEncoder {
 public:
  explicit TestEncoder(std::atomic<int>* destroyed = nullptr) : destroyed_(destroyed) {
    SetCoreData(this, sizeof(*this), kTestFourCC);
  }
  TestEncoder(const TestEncoder& other)
      : Class_VCOM(other), Class_VSSEncoder(other), destroyed_(other.destroyed_) {
    SetCoreData(this, sizeof(*this), kTestFourCC);
  }
  ~TestEncoder() override {
    if (destroyed_ != nullptr)
      ++*destroyed_;
  }

  VssULong ProcessData() override { return VSS_OK; }

  void Fill() {
    hostData = 1;
    source = reinterpret_cast<VSSAudioSource*>(this);
    stream = reinterpret_cast<VSSStream*>(this);
    param = reinterpret_cast<VorbisEncParam*>(this);
    trackInfo = reinterpret_cast<const VSSTrackInfo*>(this);
    progressProc = [](std::uintptr_t, std::int64_t) -> VssULong { return 0; };
    progressData = 2;
    created = 1;
  }
  bool AllClear() const {
    return hostData == 0 && source == nullptr && stream == nullptr && param == nullptr &&
           trackInfo == nullptr && progressProc == nullptr && progressData == 0;
  }
  VssULong Register(VssULong value) { return AddInterface(value); }
  VssULong Unregister() { return DeleteInterface(); }

 private:
  std::atomic<int>* destroyed_;
};

TEST(VssEncoderTest, StartsEmptyAndResetClearsValuesAndCreatedFlag) {
  TestEncoder encoder;
  EXPECT_TRUE(encoder.AllClear());
  encoder.Fill();
  ASSERT_FALSE(encoder.AllClear());
  EXPECT_EQ(encoder.ResetData(), VSS_OK);
  EXPECT_TRUE(encoder.AllClear());
  EXPECT_EQ(encoder.IsCreated(), 0);
}

TEST(VssEncoderTest, QueryInterfaceReachesTheRegistry) {
  TestEncoder encoder;
  void* out = nullptr;
  EXPECT_EQ(encoder.QueryInterface(kTestFourCC, &out), VSS_ERR_NO_INTERFACE);
  EXPECT_EQ(encoder.Register(5), VSS_OK);
  EXPECT_EQ(encoder.Unregister(), VSS_OK);

  CoreRegisterInterface(&encoder, &encoder, kTestFourCC, 5);
  EXPECT_EQ(encoder.QueryInterface(kTestFourCC, &out), VSS_OK);
  EXPECT_EQ(out, static_cast<void*>(&encoder));
  EXPECT_EQ(encoder.GetRefCount(), 2);
  CoreUnregisterInterfaces(&encoder);
  encoder.Release();
}

TEST(VssEncoderTest, HeapEncoderIsReleasedThroughItsComponentPart) {
  const long before = CoreLiveAllocations();
  std::atomic<int> destroyed{0};
  TestEncoder* encoder = new TestEncoder(&destroyed);
  ASSERT_NE(encoder, nullptr);
  Class_VCOM* component = encoder;
  EXPECT_EQ(CoreGetObjectFourCC(component), kTestFourCC);
  EXPECT_EQ(component->GetFourCC(), kTestFourCC);

  TestEncoder copy(*encoder);
  EXPECT_EQ(copy.GetRefCount(), 1);
  EXPECT_EQ(CoreGetObjectFourCC(static_cast<Class_VCOM*>(&copy)), kTestFourCC);

  EXPECT_EQ(component->Release(), 0);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(CoreLiveAllocations(), before);
  EXPECT_EQ(CoreGetObjectFourCC(static_cast<Class_VCOM*>(&copy)), kTestFourCC)
      << "the source's destruction must not take the copy's record with it";
}

}  // namespace
