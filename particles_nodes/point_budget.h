#pragma once
#include <cstddef>

// The points and particles one particle system may hold in its whole tree: the particles of
// every node, the points of every trail, stripe and curve. Each maker has its own cap, but
// makers feed each other down the tree, so only a budget shared by the whole tree bounds
// what stored counts, rates and lifetimes can pile up; past it nothing new is made.
//
// A tree opens its budget on the thread for each frame and each burst, with the points
// standing at that moment counted once; makers then ask for room and count what they make.
// Outside an open budget (a physics run on its own) only the makers' own caps apply.
class PointBudget {
 public:
  static constexpr size_t kMaxPoints = size_t{1} << 22;

  explicit PointBudget(size_t limit = kMaxPoints) : limit_(limit) {}

  // Opens `budget` on this thread, with `live` points standing, until the scope ends; the
  // budget open before comes back then.
  class Scope {
   public:
    Scope(PointBudget& budget, size_t live);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    PointBudget* previous_;
  };

  // How many more points the open budget allows; without one, no limit.
  static size_t Room();
  // Counts `n` points made.
  static void Charge(size_t n);
  // Counts `n` points about to be made, unless the budget is already spent: then false, and
  // nothing is to be made.
  static bool Take(size_t n);

 private:
  size_t limit_;
  size_t used_ = 0;
};
