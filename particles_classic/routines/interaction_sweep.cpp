#include "particles_classic/routines/interaction_sweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "particles_classic/particle/classic_particle.h"
#include "particles_classic/particle/list_prefetch.h"

bool InteractionSweep::SortsBefore(const Box& x, const Box& y) {
  return x.top < y.top || (x.top == y.top && x.order < y.order);
}

InteractionSweep::Offered InteractionSweep::Offer(uint32_t a, uint32_t b, RoutineAction& action,
                                                  size_t& looked) {
  const Box& pa = boxes_[a];
  const Box& pb = boxes_[b];
  if (looked >= kMaxSweepPairs) return Offered::kBoundSpent;
  if (pb.top > pa.bottom) return Offered::kScanEnds;  // every later box starts lower
  ++looked;
  const bool apart = pb.left > pa.right || pa.left > pb.right;
  if (!apart && !action.Perform(**pa.particle, *pb.particle)) return Offered::kScanEnds;
  return Offered::kScanGoesOn;
}

bool InteractionSweep::Grid::Columns(const Box& box, uint32_t& first, uint32_t& last) const {
  if (!std::isfinite(box.left) || !std::isfinite(box.right)) return false;
  // Column numbers grow with x, so two ranges that meet share a column.
  const auto column = [this](float x) -> uint32_t {
    if (count == 1) return 0;
    const double t = (x - origin) / width;
    return t <= 0 ? 0 : t >= count ? count - 1 : static_cast<uint32_t>(t);
  };
  first = column(std::min(box.left, box.right));
  last = column(std::max(box.left, box.right));
  return true;
}

void InteractionSweep::Run(ParticleList& list, float halfSize, RoutineAction& action) {
  // Room for the longest list yet, with headroom, so a list that grows a little allocates
  // rarely; a box covers at most three columns.
  if (before_.size() < list.size()) {
    const size_t n = std::max(list.size(), 2 * before_.size());
    boxes_.reserve(n);
    moved_.reserve(n);
    runEnds_.reserve(n);
    before_.resize(n);
    columnStart_.reserve(n + 1);
    cursor_.reserve(n);
    cells_.reserve(3 * n);
    unbounded_.reserve(n);
  }
  Sort(list, halfSize);
  FileColumns();
  size_t looked = 0;
  for (uint32_t a = 0; a < boxes_.size(); ++a) {
    if (!ScanColumns(a, action, looked)) return;
  }
}

void InteractionSweep::Sort(ParticleList& list, float halfSize) {
  boxes_.clear();
  uint32_t order = 0;
  ParticlePrefetch prefetch(list);
  for (auto it = list.begin(); it != list.end(); ++it) {
    prefetch.Step();
    const ClassicParticle& p = **it;
    const float r = p.values[1] * halfSize;
    const float top = p.position.y - r;
    boxes_.push_back({top == top ? top : std::numeric_limits<float>::infinity(), p.position.y + r,
                      p.position.x - r, p.position.x + r, order++, true, it});
  }
  KeepLongestRun();
  // The kept boxes stay in their order; the moved ones are sorted apart and merged in.
  moved_.clear();
  size_t kept = 0;
  for (const Box& box : boxes_) {
    if (box.moved) {
      moved_.push_back(box);
    } else {
      boxes_[kept++] = box;
    }
  }
  std::sort(moved_.begin(), moved_.end(), SortsBefore);
  size_t pending = moved_.size();
  for (size_t place = boxes_.size(); pending > 0;) {
    if (kept > 0 && SortsBefore(moved_[pending - 1], boxes_[kept - 1])) {
      boxes_[--place] = boxes_[--kept];
    } else {
      boxes_[--place] = moved_[--pending];
    }
  }
  // Each moved particle goes just before the one that follows it; the kept ones are
  // already in their order.
  auto next = list.end();
  for (size_t i = boxes_.size(); i-- > 0;) {
    if (boxes_[i].moved) list.splice(next, list, boxes_[i].particle);
    next = boxes_[i].particle;
  }
}

void InteractionSweep::KeepLongestRun() {
  // Patience sorting: runEnds_[k] is the box that ends the lowest-ending ordered run of
  // k + 1 boxes found so far, and each box remembers the box before it in its run.
  runEnds_.clear();
  for (uint32_t i = 0; i < boxes_.size(); ++i) {
    const auto place = std::lower_bound(runEnds_.begin(), runEnds_.end(), i, [this](uint32_t x, uint32_t y) {
      return SortsBefore(boxes_[x], boxes_[y]);
    });
    before_[i] = place == runEnds_.begin() ? kNoBox : *(place - 1);
    if (place == runEnds_.end()) {
      runEnds_.push_back(i);
    } else {
      *place = i;
    }
  }
  for (uint32_t i = runEnds_.empty() ? kNoBox : runEnds_.back(); i != kNoBox; i = before_[i])
    boxes_[i].moved = false;
}

void InteractionSweep::FileColumns() {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  double widest = 0;
  uint32_t finite = 0;
  for (const Box& box : boxes_) {
    if (!std::isfinite(box.left) || !std::isfinite(box.right)) continue;
    const double l = std::min(box.left, box.right);
    const double h = std::max(box.left, box.right);
    low = std::min(low, l);
    high = std::max(high, h);
    widest = std::max(widest, h - l);
    ++finite;
  }
  // Columns no narrower than the widest box, and no more than the boxes.
  grid_ = Grid();
  const double width = finite > 0 ? std::max(widest, (high - low) / finite) : 0;
  if (width > 0) {
    grid_.origin = low;
    grid_.width = width;
    grid_.count = static_cast<uint32_t>(std::min<double>(finite, std::floor((high - low) / width) + 1));
  }

  // The columns' entries in one array, each column's in list order.
  columnStart_.assign(grid_.count + 1, 0);
  unbounded_.clear();
  uint32_t first, last;
  for (uint32_t i = 0; i < boxes_.size(); ++i) {
    if (!grid_.Columns(boxes_[i], first, last)) {
      unbounded_.push_back(i);
      continue;
    }
    for (uint32_t c = first; c <= last; ++c) ++columnStart_[c + 1];
  }
  for (uint32_t c = 0; c < grid_.count; ++c) columnStart_[c + 1] += columnStart_[c];
  cells_.resize(columnStart_[grid_.count]);
  cursor_.assign(columnStart_.begin(), columnStart_.end() - 1);
  for (uint32_t i = 0; i < boxes_.size(); ++i) {
    if (!grid_.Columns(boxes_[i], first, last)) continue;
    for (uint32_t c = first; c <= last; ++c) cells_[cursor_[c]++] = i;
  }
  cursor_.assign(columnStart_.begin(), columnStart_.end() - 1);
  unboundedNext_ = 0;
}

bool InteractionSweep::ScanColumns(uint32_t a, RoutineAction& action, size_t& looked) {
  uint32_t first, last;
  if (!grid_.Columns(boxes_[a], first, last) || last - first > 2) return ScanBand(a, action, looked);

  // The boxes after a in each of its columns and among the unbounded ones, merged in list
  // order; a box in two of the columns is offered once.
  constexpr int kMaxStreams = 4;
  const uint32_t* at[kMaxStreams];
  const uint32_t* end[kMaxStreams];
  int streams = 0;
  for (uint32_t c = first; c <= last; ++c) {
    uint32_t& next = cursor_[c];
    while (next < columnStart_[c + 1] && cells_[next] <= a) ++next;
    at[streams] = cells_.data() + next;
    end[streams++] = cells_.data() + columnStart_[c + 1];
  }
  while (unboundedNext_ < unbounded_.size() && unbounded_[unboundedNext_] <= a) ++unboundedNext_;
  at[streams] = unbounded_.data() + unboundedNext_;
  end[streams++] = unbounded_.data() + unbounded_.size();

  for (;;) {
    uint32_t b = std::numeric_limits<uint32_t>::max();
    for (int s = 0; s < streams; ++s) {
      if (at[s] != end[s]) b = std::min(b, *at[s]);
    }
    if (b == std::numeric_limits<uint32_t>::max()) return true;
    for (int s = 0; s < streams; ++s) {
      if (at[s] != end[s] && *at[s] == b) ++at[s];
    }
    const Offered offered = Offer(a, b, action, looked);
    if (offered != Offered::kScanGoesOn) return offered == Offered::kScanEnds;
  }
}

bool InteractionSweep::ScanBand(uint32_t a, RoutineAction& action, size_t& looked) {
  for (uint32_t b = a + 1; b < boxes_.size(); ++b) {
    const Offered offered = Offer(a, b, action, looked);
    if (offered != Offered::kScanGoesOn) return offered == Offered::kScanEnds;
  }
  return true;
}
