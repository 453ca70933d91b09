#include "vss/vcom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

#include "framework/host_control.h"
#include "vss/core.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace {

constexpr VssULong kProbeFourCC = MakeFourCC("PROB");
constexpr VssULong kOtherFourCC = MakeFourCC("OTHR");

// A component that tells when it is destroyed, and opens the protected parts of the base.
class Probe : public Class_VCOM {
 public:
  explicit Probe(std::atomic<int>* destroyed = nullptr) : destroyed_(destroyed) {}
  Probe(const Probe& other) : Class_VCOM(other), destroyed_(other.destroyed_) {}
  Probe& operator=(const Probe& other) = default;
  ~Probe() override {
    if (destroyed_ != nullptr)
      ++*destroyed_;
  }

  using Class_VCOM::DecRef;
  using Class_VCOM::SetCoreData;
  void MarkCreated() { created = 1; }

 private:
  std::atomic<int>* destroyed_;
};

// Something to put in front of the component part, so that the complete object and its
// Class_VCOM part start at different addresses.
class Facade {
 public:
  virtual ~Facade() = default;
  virtual int Answer() { return 42; }
};

class Composite : public Facade, public Class_VCOM {
 public:
  explicit Composite(VssULong fourCC) { SetCoreData(this, sizeof(*this), fourCC); }
  using Class_VCOM::DecRef;
  using Class_VCOM::SetCoreData;
  std::uint8_t payload[64] = {};
  Probe inner;
};

const void* AsPointer(std::uintptr_t address) {
  return reinterpret_cast<const void*>(address);
}

class VcomTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline_ = CoreLiveAllocations(); }
  void TearDown() override {
    CoreFailAllocationsAfter(-1);
    EXPECT_EQ(CoreLiveAllocations(), baseline_) << "core heap blocks leaked";
  }

 private:
  long baseline_ = 0;
};

TEST_F(VcomTest, NewComponentHasOneReferenceAndNoIdentity) {
  Probe probe;
  EXPECT_EQ(probe.GetRefCount(), 1);
  EXPECT_EQ(probe.GetFourCC(), 0u);
  EXPECT_EQ(probe.IsCreated(), 0);
  EXPECT_EQ(CoreGetObjectFourCC(&probe), 0u);
  EXPECT_EQ(probe.Create(nullptr), VSS_ERR_BAD_PARAM);
}

TEST_F(VcomTest, ReleaseDestroysThroughTheVirtualDestructorExactlyOnceAtZero) {
  std::atomic<int> destroyed{0};
  Class_VCOM* component = new Probe(&destroyed);
  ASSERT_NE(component, nullptr);
  EXPECT_GT(CoreLiveAllocations(), 0);

  EXPECT_EQ(component->AddRef(), 2);
  EXPECT_EQ(component->Release(), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(component->Release(), 0);
  EXPECT_EQ(destroyed, 1);
  // TearDown checks that the block went back to the core heap.
}

TEST_F(VcomTest, DecRefNeverDestroys) {
  std::atomic<int> destroyed{0};
  Probe probe(&destroyed);
  probe.AddRef();
  EXPECT_EQ(probe.DecRef(), 1);
  EXPECT_EQ(probe.DecRef(), 0);
  EXPECT_EQ(destroyed, 0);
}

template <typename Work>
void RunOnThreads(int count, Work work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back(work);
  for (auto& thread : threads)
    thread.join();
}

TEST_F(VcomTest, ReferenceCountStaysExactUnderConcurrentUse) {
  constexpr int kThreads = 8;
  constexpr int kEach = 100000;
  std::atomic<int> destroyed{0};
  Class_VCOM* component = new Probe(&destroyed);
  ASSERT_NE(component, nullptr);

  RunOnThreads(kThreads, [component] {
    for (int i = 0; i < kEach; ++i)
      component->AddRef();
  });
  EXPECT_EQ(component->GetRefCount(), 1 + kThreads * kEach);

  RunOnThreads(kThreads, [component] {
    for (int i = 0; i < kEach; ++i) {
      component->AddRef();
      component->Release();
    }
  });
  EXPECT_EQ(component->GetRefCount(), 1 + kThreads * kEach);

  RunOnThreads(kThreads, [component] {
    for (int i = 0; i < kEach; ++i)
      component->Release();
  });
  EXPECT_EQ(component->GetRefCount(), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(component->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(VcomTest, ConcurrentLastReleasesDestroyExactlyOnce) {
  constexpr int kThreads = 8;
  for (int round = 0; round < 200; ++round) {
    std::atomic<int> destroyed{0};
    std::atomic<int> sawZero{0};
    Class_VCOM* component = new Probe(&destroyed);
    ASSERT_NE(component, nullptr);
    for (int t = 1; t < kThreads; ++t)
      component->AddRef();
    RunOnThreads(kThreads, [&] {
      if (component->Release() == 0)
        ++sawZero;
    });
    ASSERT_EQ(destroyed, 1) << "round " << round;
    ASSERT_EQ(sawZero, 1) << "round " << round;
  }
}

TEST_F(VcomTest, OperatorNewAnswersNullWhenTheCoreHeapRefuses) {
  const long before = CoreLiveAllocations();
  CoreFailAllocationsAfter(0);
  std::atomic<int> destroyed{0};
  Probe* refused = new Probe(&destroyed);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(CoreLiveAllocations(), before);

  CoreFailAllocationsAfter(1);
  Probe* first = new Probe(&destroyed);
  Probe* second = new Probe(&destroyed);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(CoreLiveAllocations(), before + 1);

  CoreFailAllocationsAfter(-1);
  first->Release();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(CoreLiveAllocations(), before);
}

TEST_F(VcomTest, ObjectFourCCIsFoundFromAnyPointerIntoTheCompleteObject) {
  Composite* composite = new Composite(kProbeFourCC);
  ASSERT_NE(composite, nullptr);
  // Kept as a number: it is probed again after the object is gone.
  const auto begin = reinterpret_cast<std::uintptr_t>(composite);
  const auto payload = reinterpret_cast<std::uintptr_t>(&composite->payload[10]);
  const Facade* facade = composite;
  const Class_VCOM* component = composite;
  ASSERT_NE(static_cast<const void*>(facade), static_cast<const void*>(component));

  EXPECT_EQ(CoreGetObjectFourCC(facade), kProbeFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(component), kProbeFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(&composite->payload[63]), kProbeFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(AsPointer(begin + sizeof(Composite))), 0u)
      << "one past the end is outside";
  EXPECT_EQ(CoreGetObjectFourCC(AsPointer(begin - 1)), 0u);
  EXPECT_EQ(composite->GetFourCC(), kProbeFourCC);

  // A component held as a member answers for itself once it has an identity of its own.
  EXPECT_EQ(CoreGetObjectFourCC(&composite->inner), kProbeFourCC);
  composite->inner.SetCoreData(&composite->inner, sizeof(composite->inner), kOtherFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(&composite->inner), kOtherFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(&composite->payload[0]), kProbeFourCC);

  composite->SetCoreData(composite, sizeof(Composite), kOtherFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(facade), kOtherFourCC) << "re-recording replaces";

  composite->Release();
  EXPECT_EQ(CoreGetObjectFourCC(AsPointer(begin)), 0u) << "destruction removes the record";
  EXPECT_EQ(CoreGetObjectFourCC(AsPointer(payload)), 0u);
}

TEST_F(VcomTest, CopyTakesIdentityButHasItsOwnCountAndLock) {
  Probe source;
  source.SetCoreData(&source, sizeof(source), kProbeFourCC);
  source.MarkCreated();
  source.AddRef();

  Class_VCOMLock holdSource(source);
  Probe copy(source);
  EXPECT_EQ(copy.GetRefCount(), 1);
  EXPECT_EQ(copy.GetFourCC(), kProbeFourCC);
  EXPECT_EQ(copy.IsCreated(), 1);
  EXPECT_EQ(std::async(std::launch::async, [&] { return Class_VCOMLock::TryLock(copy); }).get(),
            VSS_OK);

  Probe assigned;
  assigned.AddRef();
  assigned = source;
  EXPECT_EQ(assigned.GetRefCount(), 2) << "assignment must not disturb the target's references";
  EXPECT_EQ(assigned.GetFourCC(), kProbeFourCC);
  EXPECT_EQ(assigned.IsCreated(), 1);
  EXPECT_EQ(source.GetRefCount(), 2);
  source.DecRef();
  assigned.DecRef();
}

TEST_F(VcomTest, ResetDataClearsTheCreatedFlag) {
  Probe probe;
  probe.MarkCreated();
  EXPECT_EQ(probe.ResetData(), VSS_OK);
  EXPECT_EQ(probe.IsCreated(), 0);
}

TEST_F(VcomTest, QueryInterfaceAnswersWhatWasRegisteredForThisComponent) {
  Composite composite(kProbeFourCC);
  Probe stranger;
  ASSERT_EQ(CoreRegisterInterface(&composite, &composite, kProbeFourCC, 7), VSS_OK);
  ASSERT_EQ(CoreRegisterInterface(&stranger, &stranger, kOtherFourCC, 0), VSS_OK);

  void* out = nullptr;
  EXPECT_EQ(composite.QueryInterface(kProbeFourCC, &out), VSS_OK);
  EXPECT_EQ(out, static_cast<void*>(&composite));
  EXPECT_EQ(composite.GetRefCount(), 2);

  out = &out;
  EXPECT_EQ(composite.QueryInterface(kOtherFourCC, &out), VSS_ERR_NO_INTERFACE)
      << "another component's interface is not this one's";
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(composite.QueryInterface(kOtherFourCC, nullptr), VSS_ERR_NO_INTERFACE);
  EXPECT_EQ(composite.GetRefCount(), 2);

  CoreUnregisterInterfaces(&composite);
  EXPECT_EQ(composite.QueryInterface(kProbeFourCC, &out), VSS_ERR_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
  composite.DecRef();
  CoreUnregisterInterfaces(&stranger);
}

TEST_F(VcomTest, DestroyedComponentLeavesNoInterfaceBehind) {
  auto recordsOf = [](std::uintptr_t component) {
    int count = 0;
    for (const CoreInterfaceRecord& record : CoreListInterfaces()) {
      if (reinterpret_cast<std::uintptr_t>(record.component) == component)
        ++count;
    }
    return count;
  };
  std::uintptr_t address = 0;
  {
    Probe probe;
    address = reinterpret_cast<std::uintptr_t>(&probe);
    CoreRegisterInterface(&probe, &probe, kProbeFourCC, 0);
    ASSERT_EQ(recordsOf(address), 1);
  }
  EXPECT_EQ(recordsOf(address), 0);
}

TEST_F(VcomTest, LockIsExclusiveBetweenThreadsAndReentrantWithinOne) {
  Probe probe;
  std::promise<void> locked;
  std::promise<void> release;
  std::thread holder([&] {
    Class_VCOMLock hold(probe);
    locked.set_value();
    release.get_future().wait();
  });
  locked.get_future().wait();
  EXPECT_NE(Class_VCOMLock::TryLock(probe), VSS_OK);
  release.set_value();
  holder.join();
  EXPECT_EQ(Class_VCOMLock::TryLock(probe), VSS_OK);

  Class_VCOMLock outer(probe);
  EXPECT_EQ(Class_VCOMLock::TryLock(probe), VSS_OK) << "the holder may take its own lock again";
  { Class_VCOMLock inner(probe); }
  EXPECT_NE(std::async(std::launch::async, [&] { return Class_VCOMLock::TryLock(probe); }).get(),
            VSS_OK)
      << "leaving the inner scope must not free the outer hold";
}

TEST_F(VcomTest, LockSerialisesWritersThatBlockOnIt) {
  constexpr int kThreads = 8;
  constexpr int kIncrements = 20000;
  Probe probe;
  long counter = 0;  // deliberately not atomic: only the lock protects it
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIncrements; ++i) {
        Class_VCOMLock hold(probe);
        long seen = counter;
        if (i % 1000 == 0)
          std::this_thread::yield();
        counter = seen + 1;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kIncrements);
}

}  // namespace
