#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

struct alignas(64) CacheLine {
  char bytes[64];
};

// The compiler may leave out a new-expression whose pointer goes nowhere but to delete.
void* volatile escaped;
template <class T>
T* Escape(T* p) {
  escaped = p;
  return p;
}

// Each form of operator new counts once, whoever calls it: code in this file, and the
// precompiled standard library linked statically into the program, which would keep its
// own operator new if the replacement had not taken effect.
TEST(AllocationCounterTest, EveryFormOfNewCountsOnce) {
  struct Case {
    const char* what;
    std::function<void()> work;
  };
  const std::vector<Case> cases = {
      {"new", [] { delete Escape(new int(1)); }},
      {"new[]", [] { delete[] Escape(new int[4]); }},
      {"nothrow new", [] { delete Escape(new (std::nothrow) int(1)); }},
      {"nothrow new[]", [] { delete[] Escape(new (std::nothrow) int[4]); }},
      {"aligned new", [] { delete Escape(new CacheLine); }},
      {"aligned new[]", [] { delete[] Escape(new CacheLine[2]); }},
      {"aligned nothrow new",
       [] {
         ::operator delete (::operator new (8, std::align_val_t{64}, std::nothrow), std::align_val_t{64});
       }},
      // The constructor lives in the runtime library and copies the text into its own string.
      {"the runtime's own allocation", [] { std::runtime_error error("made inside the runtime"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AllocationCounter counter;
    c.work();
    EXPECT_EQ(counter.Count(), 1);
    EXPECT_EQ(counter.Held(), 0) << "each form of delete gives back what its new took";
  }
}

TEST(AllocationCounterTest, HeldCountsWhatIsKeptNotWhatPassedThrough) {
  AllocationCounter counter;
  std::unique_ptr<char[]> kept(Escape(new char[1000]));
  for (int i = 0; i < 10; ++i) delete[] Escape(new char[5000]);
  EXPECT_GE(counter.Held(), 1000);
  EXPECT_LT(counter.Held(), 5000);
  EXPECT_GE(counter.Bytes(), 51000);
  kept.reset();
  EXPECT_EQ(counter.Held(), 0);
}

TEST(AllocationCounterTest, AlignedNewKeepsTheAlignment) {
  std::unique_ptr<CacheLine> one(new CacheLine);
  std::unique_ptr<CacheLine[]> some(new CacheLine[3]);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(one.get()) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(some.get()) % 64, 0u);
}

TEST(AllocationCounterTest, VectorGrowthCountsAndAReservedRefillDoesNot) {
  std::vector<int> values;
  int growths = 0;
  {
    AllocationCounter counter;
    for (int i = 0; i < 100; ++i) {
      const size_t capacity = values.capacity();
      values.push_back(i);
      if (values.capacity() != capacity) ++growths;
    }
    EXPECT_GT(growths, 1);
    EXPECT_EQ(counter.Count(), growths);
  }
  AllocationCounter counter;
  values.clear();
  for (int i = 0; i < 100; ++i) values.push_back(i);
  EXPECT_EQ(counter.Count(), 0);
}

TEST(AllocationCounterTest, NestedCountersCountFromTheirOwnStart) {
  AllocationCounter outer;
  std::unique_ptr<int> first(new int(1));
  AllocationCounter inner;
  std::unique_ptr<int> second(new int(2));
  EXPECT_EQ(inner.Count(), 1);
  EXPECT_EQ(outer.Count(), 2);
}

}  // namespace
