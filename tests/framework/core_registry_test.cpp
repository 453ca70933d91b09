/*
 * Checks two registries reached through free functions: interface records, told apart by interface
 * pointer and four-character code, and dialog windows, listed separately as open and as prepared.
 * The tests write through the register calls and read the result back from full listings.
 * Interface checks pick out their own records by pointer or component, while the dialog test
 * compares whole lists and so relies on both being empty when it starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "framework/host_control.h"
#include "framework/vcom_probes.h"
#include "support/owned_component.h"
#include "vss/core.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace {

constexpr VssULong kFirst = MakeFourCC("ONE ");
constexpr VssULong kSecond = MakeFourCC("TWO ");

// A component of the tests' own, made in the C++ ABI the classes speak.
support::OwnedComponent MakeComponent() {
  return support::OwnedComponent(SupportNewProbe(nullptr));
}

// Filters a full listing, so records made elsewhere don't disturb the result; a null pointer is a
// valid query here and shows that a refused registration stored nothing.
std::vector<CoreInterfaceRecord> RecordsFor(const void* interfacePointer) {
  std::vector<CoreInterfaceRecord> found;
  for (const CoreInterfaceRecord& record : CoreListInterfaces()) {
    if (record.interfacePointer == interfacePointer)
      found.push_back(record);
  }
  return found;
}

TEST(CoreInterfaceRegistryTest, RegistersRefreshesAndUnregistersByInterfacePointer) {
  support::OwnedComponent owner = MakeComponent();
  ASSERT_NE(owner, nullptr);
  Class_VCOM* component = owner.get();
  // Only the addresses of these integers matter: they serve as two distinct interface pointers.
  int interfaceA = 0;
  int interfaceB = 0;
  EXPECT_EQ(CoreRegisterInterface(&interfaceA, component, kFirst, 1), VSS_OK);
  EXPECT_EQ(CoreRegisterInterface(&interfaceA, component, kSecond, 2), VSS_OK);
  // Repeats the pair from the first call, so its value goes from 1 to 3 while the kSecond record
  // stays separate: three calls for interfaceA, two records.
  EXPECT_EQ(CoreRegisterInterface(&interfaceA, component, kFirst, 3), VSS_OK);
  EXPECT_EQ(CoreRegisterInterface(&interfaceB, component, kFirst, 4), VSS_OK);

  auto records = RecordsFor(&interfaceA);
  ASSERT_EQ(records.size(), 2u) << "registering the same pair again refreshes it";
  auto first = std::find_if(records.begin(), records.end(),
                            [](const CoreInterfaceRecord& r) { return r.fourCC == kFirst; });
  ASSERT_NE(first, records.end());
  EXPECT_EQ(first->component, component);
  EXPECT_EQ(first->value, 3u);

  EXPECT_EQ(CoreUnregisterInterfaces(&interfaceA), VSS_OK);
  EXPECT_TRUE(RecordsFor(&interfaceA).empty());
  EXPECT_EQ(RecordsFor(&interfaceB).size(), 1u) << "other interfaces stay";
  EXPECT_NE(CoreUnregisterInterfaces(&interfaceA), VSS_OK) << "nothing left to remove";
  // The key is the address of a local, so its record is removed before the test returns.
  CoreUnregisterInterfaces(&interfaceB);

  EXPECT_NE(CoreRegisterInterface(nullptr, component, kFirst, 0), VSS_OK);
  EXPECT_NE(CoreRegisterInterface(&interfaceA, nullptr, kFirst, 0), VSS_OK);
  EXPECT_TRUE(RecordsFor(nullptr).empty());
}

TEST(CoreInterfaceRegistryTest, ConcurrentRegistrationLosesNothing) {
  constexpr int kThreads = 8;
  constexpr int kEach = 500;
  support::OwnedComponent owner = MakeComponent();
  ASSERT_NE(owner, nullptr);
  Class_VCOM* component = owner.get();
  // Sized in full before the threads start, so the slot addresses used as keys stay distinct and
  // never move.
  std::vector<std::vector<int>> slots(kThreads, std::vector<int>(kEach));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int& slot : slots[t])
        CoreRegisterInterface(&slot, component, kFirst, 0);
      // Removes the even slots while other threads may still be registering: 250 of each 500
      // remain, 2000 over eight threads.
      for (int i = 0; i < kEach; i += 2)
        CoreUnregisterInterfaces(&slots[t][i]);
    });
  }
  for (auto& thread : threads)
    thread.join();

  const auto records = CoreListInterfaces();
  long mine = std::count_if(records.begin(), records.end(),
                            [&](const CoreInterfaceRecord& r) { return r.component == component; });
  EXPECT_EQ(mine, kThreads * kEach / 2);
}

TEST(CoreDialogRegistryTest, TracksOpenDialogsAndPreparationOrder) {
  int windows[3] = {};
  VssWindow a = &windows[0];
  VssWindow b = &windows[1];
  VssWindow c = &windows[2];

  EXPECT_EQ(CoreRegisterDialog(a), VSS_OK);
  EXPECT_EQ(CoreRegisterDialog(b), VSS_OK);
  EXPECT_EQ(CoreRegisterDialog(a), VSS_OK);
  EXPECT_EQ(CoreListDialogs(), (std::vector<VssWindow>{a, b})) << "a dialog is listed once";

  EXPECT_EQ(CorePrepareDialog(c), VSS_OK);
  EXPECT_EQ(CorePrepareDialog(a), VSS_OK);
  // Preparation order counts, not registration: c comes first although it was never registered as
  // open, and preparing it doesn't add it to the open list checked below.
  EXPECT_EQ(CoreListPreparedDialogs(), (std::vector<VssWindow>{c, a}));

  EXPECT_EQ(CoreUnregisterDialog(a), VSS_OK);
  EXPECT_EQ(CoreListDialogs(), (std::vector<VssWindow>{b}));
  EXPECT_NE(CoreUnregisterDialog(a), VSS_OK) << "already gone";
  EXPECT_EQ(CoreUnregisterDialog(b), VSS_OK);
  EXPECT_TRUE(CoreListDialogs().empty());

  EXPECT_NE(CoreRegisterDialog(nullptr), VSS_OK);
  EXPECT_NE(CorePrepareDialog(nullptr), VSS_OK);
  EXPECT_TRUE(CoreListDialogs().empty());
}

}  // namespace
