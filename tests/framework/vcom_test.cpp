/*
 * Checks Class_VCOM's reference count, identity record, interface lookup and lock on components
 * that the Support functions make on the core heap. Tests compare what a component answers with
 * what the core has recorded about it. The fixture notes the number of live core blocks before a
 * test and compares it afterwards, so a test must give back the references it took before it ends.
 * Tests with threads read their plain counters only after joining them.
 */
#include "vss/vcom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

#include "framework/host_control.h"
#include "framework/vcom_probes.h"
#include "support/component_calls.h"
#include "support/owned_component.h"
#include "vss/core.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

// The components are the tests' own probes (vcom_probes.h) and every member is called through
// component_calls.h: in the Windows build both are compiled in the C++ ABI the class speaks,
// which this file's compiler may not.
namespace {

using support::OwnedComponent;

constexpr VssULong kProbeFourCC = MakeFourCC("PROB");
constexpr VssULong kOtherFourCC = MakeFourCC("OTHR");

OwnedComponent MakeProbe(long* destroyed = nullptr) {
  return OwnedComponent(SupportNewProbe(destroyed));
}

// Runs `work` while this thread holds the component's lock, as a Class_VCOMLock in scope would.
template <typename Work>
void WhileLocked(Class_VCOM* component, Work work) {
  // A lambda without captures converts to a plain function pointer, so the callable's type stays
  // on this side of the call and only its address crosses as the context. That address is of this
  // function's own parameter and is good only until the call returns.
  SupportWhileLocked(
      component, [](void* context) { (*static_cast<Work*>(context))(); }, &work);
}

const void* AsPointer(std::uintptr_t address) {
  return reinterpret_cast<const void*>(address);
}

class VcomTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline_ = CoreLiveAllocations(); }
  void TearDown() override {
    // Lifts an allocation limit that a failed assertion may have left armed; otherwise it would
    // carry over into the next test.
    CoreFailAllocationsAfter(-1);
    // The test body's locals are already destroyed here, so blocks held by an OwnedComponent have
    // been returned.
    EXPECT_EQ(CoreLiveAllocations(), baseline_) << "core heap blocks leaked";
  }

 private:
  long baseline_ = 0;
};

TEST_F(VcomTest, NewComponentHasOneReferenceAndNoIdentity) {
  OwnedComponent probe = MakeProbe();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(SupportGetRefCount(probe.get()), 1);
  EXPECT_EQ(SupportGetFourCC(probe.get()), 0u);
  EXPECT_EQ(SupportIsCreated(probe.get()), 0);
  EXPECT_EQ(CoreGetObjectFourCC(probe.get()), 0u);
  EXPECT_EQ(SupportCreate(probe.get(), nullptr), VSS_ERR_BAD_PARAM);
}

TEST_F(VcomTest, ReleaseDestroysThroughTheVirtualDestructorExactlyOnceAtZero) {
  long destroyed = 0;
  Class_VCOM* component = SupportNewProbe(&destroyed);
  ASSERT_NE(component, nullptr);
  EXPECT_GT(CoreLiveAllocations(), 0);

  // The count goes 1, 2, 1, 0, and the destructor may run only at the last step.
  EXPECT_EQ(SupportAddRef(component), 2);
  EXPECT_EQ(SupportRelease(component), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(SupportRelease(component), 0);
  EXPECT_EQ(destroyed, 1);
  // TearDown checks that the block went back to the core heap.
}

TEST_F(VcomTest, DecRefNeverDestroys) {
  long destroyed = 0;
  // Declared after the counter, so it is destroyed first and the probe's destructor still has a
  // live place to count into.
  OwnedComponent probe = MakeProbe(&destroyed);
  ASSERT_NE(probe, nullptr);
  SupportAddRef(probe.get());
  // Two references fall to 1 and then 0, yet the object stays and its owner still has to dispose
  // of it.
  EXPECT_EQ(SupportDecRef(probe.get()), 1);
  EXPECT_EQ(SupportDecRef(probe.get()), 0);
  EXPECT_EQ(destroyed, 0);
}

// Gives each thread its own copy of the callable and returns only after all have been joined, so
// the caller may then read plain variables the threads changed.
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
  long destroyed = 0;
  Class_VCOM* component = SupportNewProbe(&destroyed);
  ASSERT_NE(component, nullptr);

  // Eight threads add 100000 references each. With the one from creation the count must be 800001;
  // a lost update would leave it lower.
  RunOnThreads(kThreads, [component] {
    for (int i = 0; i < kEach; ++i)
      SupportAddRef(component);
  });
  EXPECT_EQ(SupportGetRefCount(component), 1 + kThreads * kEach);

  // Each thread adds before it releases, so the count does not drop below 800001 while they run
  // and no release here can be the last.
  RunOnThreads(kThreads, [component] {
    for (int i = 0; i < kEach; ++i) {
      SupportAddRef(component);
      SupportRelease(component);
    }
  });
  EXPECT_EQ(SupportGetRefCount(component), 1 + kThreads * kEach);

  // Takes back the 800000 references of the first step, leaving the one from creation.
  RunOnThreads(kThreads, [component] {
    for (int i = 0; i < kEach; ++i)
      SupportRelease(component);
  });
  EXPECT_EQ(SupportGetRefCount(component), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(SupportRelease(component), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(VcomTest, ConcurrentLastReleasesDestroyExactlyOnce) {
  constexpr int kThreads = 8;
  // Which thread releases last depends on timing, so the race is repeated with a new component
  // each round.
  for (int round = 0; round < 200; ++round) {
    long destroyed = 0;
    std::atomic<int> sawZero{0};
    Class_VCOM* component = SupportNewProbe(&destroyed);
    ASSERT_NE(component, nullptr);
    // Starts at 1 because creation already gave one reference: seven more make eight, one for each
    // thread.
    for (int t = 1; t < kThreads; ++t)
      SupportAddRef(component);
    RunOnThreads(kThreads, [&] {
      // A release that answers 0 claims to be the last. Two threads seeing 0 would mean two
      // destructions, and none would mean a leak.
      if (SupportRelease(component) == 0)
        ++sawZero;
    });
    ASSERT_EQ(destroyed, 1) << "round " << round;
    ASSERT_EQ(sawZero, 1) << "round " << round;
  }
}

TEST_F(VcomTest, OperatorNewAnswersNullWhenTheCoreHeapRefuses) {
  const long before = CoreLiveAllocations();
  // With a limit of 0 the very next allocation is refused.
  CoreFailAllocationsAfter(0);
  long destroyed = 0;
  Class_VCOM* refused = SupportNewProbe(&destroyed);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(CoreLiveAllocations(), before);

  // With a limit of 1 the first probe gets its block and the second is refused, so the live count
  // rises by one only.
  CoreFailAllocationsAfter(1);
  Class_VCOM* first = SupportNewProbe(&destroyed);
  Class_VCOM* second = SupportNewProbe(&destroyed);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(CoreLiveAllocations(), before + 1);

  CoreFailAllocationsAfter(-1);
  SupportRelease(first);
  // Three probes were asked for but only `first` was constructed, so one destruction is counted.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(CoreLiveAllocations(), before);
}

TEST_F(VcomTest, ObjectFourCCIsFoundFromAnyPointerIntoTheCompleteObject) {
  SupportComposite composite{};
  ASSERT_NE(SupportNewComposite(kProbeFourCC, &composite), 0);
  // Kept as a number: it is probed again after the object is gone.
  const auto begin = reinterpret_cast<std::uintptr_t>(composite.object);
  // Saved as a number before the release, since the composite's pointers dangle afterwards.
  const auto payload = reinterpret_cast<std::uintptr_t>(&composite.payload[10]);
  const void* facade = composite.facade;
  const Class_VCOM* component = composite.component;
  // If both parts had the same address, the two lookups below would test the same thing twice.
  ASSERT_NE(facade, static_cast<const void*>(component));

  EXPECT_EQ(CoreGetObjectFourCC(facade), kProbeFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(component), kProbeFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(&composite.payload[kSupportCompositePayload - 1]), kProbeFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(AsPointer(begin + composite.size)), 0u)
      << "one past the end is outside";
  EXPECT_EQ(CoreGetObjectFourCC(AsPointer(begin - 1)), 0u);
  EXPECT_EQ(SupportGetFourCC(composite.component), kProbeFourCC);

  // A component held as a member answers for itself once it has an identity of its own.
  EXPECT_EQ(CoreGetObjectFourCC(composite.inner), kProbeFourCC);
  // The inner probe's range now lies inside the composite's. An address in both must answer with
  // the inner record, OTHR, while the payload outside the inner range still answers PROB.
  SupportSetCoreData(composite.inner, composite.inner, SupportProbeSize(), kOtherFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(composite.inner), kOtherFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(&composite.payload[0]), kProbeFourCC);

  SupportSetCoreData(composite.component, composite.object, composite.size, kOtherFourCC);
  EXPECT_EQ(CoreGetObjectFourCC(facade), kOtherFourCC) << "re-recording replaces";

  // The composite has only its first reference, so this destroys it.
  SupportRelease(composite.component);
  EXPECT_EQ(CoreGetObjectFourCC(AsPointer(begin)), 0u) << "destruction removes the record";
  EXPECT_EQ(CoreGetObjectFourCC(AsPointer(payload)), 0u);
}

TEST_F(VcomTest, CopyTakesIdentityButHasItsOwnCountAndLock) {
  OwnedComponent source = MakeProbe();
  ASSERT_NE(source, nullptr);
  SupportSetCoreData(source.get(), source.get(), SupportProbeSize(), kProbeFourCC);
  SupportMarkCreated(source.get());
  // Raises the source's count to 2, so that a copy which took the count along would show 2 instead
  // of 1.
  SupportAddRef(source.get());

  // The source is copied while its lock is held; a copy that took over the lock's state would then
  // appear locked to another thread.
  WhileLocked(source.get(), [&] {
    OwnedComponent copy(SupportCopyProbe(source.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SupportGetRefCount(copy.get()), 1);
    EXPECT_EQ(SupportGetFourCC(copy.get()), kProbeFourCC);
    EXPECT_EQ(SupportIsCreated(copy.get()), 1);
    // The attempt must come from another thread, because a thread that holds a lock can take it
    // again. std::launch::async guarantees a separate thread, where the default policy could run
    // the call on this one.
    EXPECT_EQ(std::async(std::launch::async, [&] { return SupportTryLock(copy.get()); }).get(),
              VSS_OK);

    OwnedComponent assigned = MakeProbe();
    ASSERT_NE(assigned, nullptr);
    SupportAddRef(assigned.get());
    SupportAssignProbe(assigned.get(), source.get());
    EXPECT_EQ(SupportGetRefCount(assigned.get()), 2)
        << "assignment must not disturb the target's references";
    EXPECT_EQ(SupportGetFourCC(assigned.get()), kProbeFourCC);
    EXPECT_EQ(SupportIsCreated(assigned.get()), 1);
    EXPECT_EQ(SupportGetRefCount(source.get()), 2);
    // Undoes the extra AddRef, so the owner is left with the single reference it started with.
    SupportDecRef(assigned.get());
  });
  SupportDecRef(source.get());
}

TEST_F(VcomTest, ResetDataClearsTheCreatedFlag) {
  OwnedComponent probe = MakeProbe();
  ASSERT_NE(probe, nullptr);
  SupportMarkCreated(probe.get());
  EXPECT_EQ(SupportResetData(probe.get()), VSS_OK);
  EXPECT_EQ(SupportIsCreated(probe.get()), 0);
}

TEST_F(VcomTest, QueryInterfaceAnswersWhatWasRegisteredForThisComponent) {
  SupportComposite composite{};
  ASSERT_NE(SupportNewComposite(kProbeFourCC, &composite), 0);
  OwnedComponent owner(composite.component);
  OwnedComponent stranger = MakeProbe();
  ASSERT_NE(stranger, nullptr);
  // The first argument is the interface pointer that a query hands out and the second the
  // component it belongs to. Here they are different addresses, so the check on `out` shows which
  // of them comes back.
  ASSERT_EQ(CoreRegisterInterface(composite.object, composite.component, kProbeFourCC, 7), VSS_OK);
  ASSERT_EQ(CoreRegisterInterface(stranger.get(), stranger.get(), kOtherFourCC, 0), VSS_OK);

  void* out = nullptr;
  EXPECT_EQ(SupportQueryInterface(composite.component, kProbeFourCC, &out), VSS_OK);
  EXPECT_EQ(out, composite.object);
  // A successful query takes a reference for the caller, so 1 becomes 2.
  EXPECT_EQ(SupportGetRefCount(composite.component), 2);

  // Any non-null value will do: finding null afterwards proves that the failed query wrote to it.
  out = &out;
  EXPECT_EQ(SupportQueryInterface(composite.component, kOtherFourCC, &out), VSS_ERR_NO_INTERFACE)
      << "another component's interface is not this one's";
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(SupportQueryInterface(composite.component, kOtherFourCC, nullptr),
            VSS_ERR_NO_INTERFACE);
  // Neither failed query took a reference.
  EXPECT_EQ(SupportGetRefCount(composite.component), 2);

  CoreUnregisterInterfaces(composite.object);
  EXPECT_EQ(SupportQueryInterface(composite.component, kProbeFourCC, &out), VSS_ERR_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
  // Gives back the reference the successful query took.
  SupportDecRef(composite.component);
  CoreUnregisterInterfaces(stranger.get());
}

TEST_F(VcomTest, DestroyedComponentLeavesNoInterfaceBehind) {
  // Compares addresses as numbers, because the component no longer exists at the second call.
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
    OwnedComponent probe = MakeProbe();
    ASSERT_NE(probe, nullptr);
    address = reinterpret_cast<std::uintptr_t>(probe.get());
    CoreRegisterInterface(probe.get(), probe.get(), kProbeFourCC, 0);
    ASSERT_EQ(recordsOf(address), 1);
  }
  EXPECT_EQ(recordsOf(address), 0);
}

TEST_F(VcomTest, LockIsExclusiveBetweenThreadsAndReentrantWithinOne) {
  OwnedComponent probe = MakeProbe();
  ASSERT_NE(probe, nullptr);
  Class_VCOM* component = probe.get();
  // The two promises fix the order without sleeps: `locked` says the holder is inside the lock,
  // `release` lets it leave.
  std::promise<void> locked;
  std::promise<void> release;
  std::thread holder([&] {
    WhileLocked(component, [&] {
      locked.set_value();
      release.get_future().wait();
    });
  });
  locked.get_future().wait();
  // The holder is still waiting on `release`, so this attempt must fail whatever the timing.
  EXPECT_NE(SupportTryLock(component), VSS_OK);
  release.set_value();
  holder.join();
  EXPECT_EQ(SupportTryLock(component), VSS_OK);

  WhileLocked(component, [&] {
    EXPECT_EQ(SupportTryLock(component), VSS_OK) << "the holder may take its own lock again";
    WhileLocked(component, [] {});
    // Asked from a second thread, since this one would succeed by reentrancy even if the outer
    // hold were intact.
    EXPECT_NE(std::async(std::launch::async, [&] { return SupportTryLock(component); }).get(),
              VSS_OK)
        << "leaving the inner scope must not free the outer hold";
  });
}

TEST_F(VcomTest, LockSerialisesWritersThatBlockOnIt) {
  constexpr int kThreads = 8;
  constexpr int kIncrements = 20000;
  OwnedComponent probe = MakeProbe();
  ASSERT_NE(probe, nullptr);
  Class_VCOM* component = probe.get();
  long counter = 0;  // deliberately not atomic: only the lock protects it
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIncrements; ++i) {
        WhileLocked(component, [&] {
          // Read and write are separate steps, and every thousandth pass yields between them.
          // Without exclusion another thread's increment could fall into that gap and be
          // overwritten.
          long seen = counter;
          if (i % 1000 == 0)
            std::this_thread::yield();
          counter = seen + 1;
        });
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  // 8 threads times 20000 increments must give 160000; any lost update makes it smaller.
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kIncrements);
}

}  // namespace
