#pragma once
#include <cstdint>

// Counts the calls of the global operator new, in every form (plain, array, aligned,
// nothrow), made while it lives, on any thread. Every test program links the replacement
// operators (allocation_counter.cpp), so any test can check that steady-state work
// allocates nothing:
//
//   AllocationCounter counter;
//   RunFrame();
//   EXPECT_EQ(counter.Count(), 0);
//
// Counters may nest: each counts from its own construction.
class AllocationCounter {
 public:
  AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // The allocations since construction.
  int64_t Count() const;
  // The bytes they asked for, freed or not.
  int64_t Bytes() const;
  // The heap bytes held now less those held at construction (blocks as the heap sized
  // them, over-aligned ones left out): what work kept, rather than what it passed through.
  int64_t Held() const;

 private:
  int64_t start_;
  int64_t startBytes_;
  int64_t startHeld_;
};
