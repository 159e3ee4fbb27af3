#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "particles_classic/routines/inner_routine.h"

// The pairwise sweep of the rain-on-glass system: sorts `list` (stably) by each particle's
// top edge, then offers every pair whose boxes (half size values[1] x halfSize) overlap to
// `action`, each particle before the ones below it. A false answer ends the scan for that
// particle. Actions must not move a particle or change its size during the sweep.
//
// Its work follows the particles that can touch, not the square of their number:
// - The list is left sorted, and particles move little between sweeps, so the sweep keeps
//   a longest run of them still in order where it is, and sorts and moves only the others
//   (new ones, and those that moved past others).
// - The boxes are filed into columns across x at least as wide as the widest box, so a
//   particle is tested only against those in its own columns, in list order; the pairs
//   offered, their order and the answers are those of testing every later particle in its
//   band. A box that is not finite across x may touch anything: it is tested against all.
// - One sweep still looks at no more than kMaxSweepPairs candidate pairs, so particles
//   packed on one spot cost a bounded step; the pairs past the bound are not offered in
//   that sweep.
//
// Its working lists are kept between sweeps, so it allocates nothing once it has seen its
// longest list. A box whose top is not a number sorts last.
constexpr size_t kMaxSweepPairs = size_t{1} << 18;
class InteractionSweep {
 public:
  void Run(ParticleList& list, float halfSize, RoutineAction& action);

 private:
  struct Box {
    float top, bottom, left, right;
    uint32_t order;  // the place in the list before the sort: equal tops keep it
    bool moved;      // out of order before the sort
    ParticleList::iterator particle;
  };
  // The columns that a box's x range covers; false for a box that is not finite across x.
  struct Grid {
    double origin = 0;
    double width = 0;
    uint32_t count = 1;
    bool Columns(const Box& box, uint32_t& first, uint32_t& last) const;
  };

  enum class Offered { kBoundSpent, kScanEnds, kScanGoesOn };

  static bool SortsBefore(const Box& x, const Box& y);
  void Sort(ParticleList& list, float halfSize);
  // Marks all boxes moved but a longest run of them already in order.
  void KeepLongestRun();
  void FileColumns();
  // Offers box a the later boxes of its band in its columns (or all of them, for a box not
  // finite across x); false once the sweep's bound is spent.
  bool ScanColumns(uint32_t a, RoutineAction& action, size_t& looked);
  bool ScanBand(uint32_t a, RoutineAction& action, size_t& looked);
  // Box b as the pairwise rule takes it for box a.
  Offered Offer(uint32_t a, uint32_t b, RoutineAction& action, size_t& looked);

  static constexpr uint32_t kNoBox = 0xFFFFFFFF;

  std::vector<Box> boxes_;
  std::vector<Box> moved_;
  std::vector<uint32_t> runEnds_;
  std::vector<uint32_t> before_;  // per box, the box before it in its run
  Grid grid_;
  std::vector<uint32_t> columnStart_;  // where each column's entries begin in cells_
  std::vector<uint32_t> cursor_;       // per column, the first entry not yet behind the scan
  std::vector<uint32_t> cells_;        // box indices, column by column, ascending
  std::vector<uint32_t> unbounded_;    // boxes not finite across x, ascending
  size_t unboundedNext_ = 0;
};
