/*
 * Tests the reference-counted DS_SafePtr. A default pointer already owns a holder with a count of
 * one. Copies, assignment and Release move the count up and down, the last release deletes the
 * object once through its virtual destructor, and swap exchanges holders. Base and Derived bump
 * counters owned by the caller, so each test can see exactly when destruction happened. The second
 * namespace counts heap calls with AllocationCounter.
 */
#include "core/params/safe_ptr.h"

#include <gtest/gtest.h>

#include "support/allocation_counter.h"

namespace {

struct Base {
  // Keeps a reference to the caller's counter, so deaths can still be read after the object is
  // gone.
  explicit Base(int& deaths) : deaths(deaths) {}
  virtual ~Base() { ++deaths; }
  int& deaths;
};

struct Derived : Base {
  Derived(int& deaths, int& derivedDeaths) : Base(deaths), derivedDeaths(derivedDeaths) {}
  ~Derived() override { ++derivedDeaths; }
  int& derivedDeaths;
};

TEST(SafePtrTest, DefaultHasAHolderWithoutObjectUntilReleased) {
  DS_SafePtr<Base> empty;
  EXPECT_EQ(empty.Get(), nullptr);
  EXPECT_FALSE(empty);
  // With no object there is still one holder; after Release the pointer has none, and the copy's
  // count drops from 2 to 1.
  EXPECT_EQ(empty.RefCount(), 1);

  DS_SafePtr<Base> copy(empty);
  EXPECT_EQ(empty.RefCount(), 2);
  empty.Release();
  EXPECT_EQ(empty.RefCount(), 0);
  EXPECT_EQ(copy.RefCount(), 1);
  EXPECT_TRUE(empty == copy);  // neither holds an object
}

TEST(SafePtrTest, LastReleaseDeletesExactlyOnceThroughTheVirtualDestructor) {
  int deaths = 0, derivedDeaths = 0;
  {
    DS_SafePtr<Base> p(new Derived(deaths, derivedDeaths));
    DS_SafePtr<Base> q(p);
    DS_SafePtr<Base> r;
    r = q;
    EXPECT_EQ(p.RefCount(), 3);
    q.Release();
    q.Release();  // already empty: takes nothing further off the count
    EXPECT_EQ(p.RefCount(), 2);
    p.Release();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(r.RefCount(), 1);
  }
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(derivedDeaths, 1);
}

TEST(SafePtrTest, AssignmentToItselfOrTheSameHolderKeepsTheCount) {
  int deaths = 0;
  DS_SafePtr<Base> p = DS_SafePtr<Base>::Create(deaths);
  DS_SafePtr<Base> q(p);
  DS_SafePtr<Base>& alias = p;
  // Assigning a pointer to itself through a reference must neither drop the count to zero nor
  // raise it.
  p = alias;
  EXPECT_EQ(p.RefCount(), 2);
  p = q;
  EXPECT_EQ(p.RefCount(), 2);
  EXPECT_EQ(deaths, 0);
}

TEST(SafePtrTest, AssignmentReleasesTheOldObject) {
  int deaths = 0;
  DS_SafePtr<Base> p = DS_SafePtr<Base>::Create(deaths);
  Base* old = p.Get();
  p = DS_SafePtr<Base>::Create(deaths);
  EXPECT_EQ(deaths, 1);
  EXPECT_NE(p.Get(), old);
  EXPECT_EQ(p.RefCount(), 1);
}

TEST(SafePtrTest, AssigningFromInsideTheReleasedObjectIsSafe) {
  // p = p->next: releasing p's node destroys the very pointer being assigned from.
  struct Node {
    explicit Node(int& deaths) : deaths(deaths) {}
    ~Node() { ++deaths; }
    int& deaths;
    DS_SafePtr<Node> next;
  };
  int deaths = 0;
  DS_SafePtr<Node> p = DS_SafePtr<Node>::Create(deaths);
  p->next = DS_SafePtr<Node>::Create(deaths);
  Node* second = p->next.Get();

  // The second node is held by the first node's next and, after the copy, by p; when the first
  // node dies its next goes too, leaving one death and a count of 1.
  p = p->next;
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(p.Get(), second);
  EXPECT_EQ(p.RefCount(), 1);
}

TEST(SafePtrTest, SwapExchangesHoldersWithoutTouchingCounts) {
  int deaths = 0;
  DS_SafePtr<Base> p = DS_SafePtr<Base>::Create(deaths);
  DS_SafePtr<Base> extra(p);
  DS_SafePtr<Base> q;
  Base* object = p.Get();
  // q takes the holder shared with extra, count 2; p takes q's empty holder, count 1.
  swap(p, q);
  EXPECT_EQ(q.Get(), object);
  EXPECT_EQ(q.RefCount(), 2);
  EXPECT_EQ(p.Get(), nullptr);
  EXPECT_EQ(p.RefCount(), 1);
}

}  // namespace

namespace {

// Holders come from the free lists: once a first pointer has warmed them up, making and
// dropping pointers costs no heap call.
TEST(SafePtrTest, HoldersAreRecycledWithoutHeapCalls) {
  { DS_SafePtr<int> warm; }
  // Counting starts only after the warm-up pointer, so the loop sees recycled holders alone.
  AllocationCounter counter;
  for (int round = 0; round < 100; ++round) {
    DS_SafePtr<int> empty;
    DS_SafePtr<int> other;
    DS_SafePtr<int> copy(empty);
    copy = other;
  }
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
