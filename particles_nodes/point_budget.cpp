/*
 * A thread-local pointer holds the open budget; Scope sets it and puts back the one before, so
 * scopes nest.
 */
#include "particles_nodes/point_budget.h"

#include <limits>

namespace {

thread_local PointBudget* openBudget = nullptr;

}  // namespace

PointBudget::Scope::Scope(PointBudget& budget, size_t live) : previous_(openBudget) {
  budget.used_ = live;
  openBudget = &budget;
}

PointBudget::Scope::~Scope() { openBudget = previous_; }

size_t PointBudget::Room() {
  if (!openBudget) return std::numeric_limits<size_t>::max();
  return openBudget->used_ < openBudget->limit_ ? openBudget->limit_ - openBudget->used_ : 0;
}

void PointBudget::Charge(size_t n) {
  if (openBudget) openBudget->used_ += n;
}

bool PointBudget::Take(size_t n) {
  // Any room at all admits the whole n, so used_ may pass limit_ by up to n - 1.
  if (Room() == 0) return false;
  Charge(n);
  return true;
}
