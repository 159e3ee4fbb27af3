#pragma once
#include <cstddef>
#include <vector>

#include "core/archive/archive.h"

// One on period of a manual timeline, in seconds within the loop.
struct KeyInterval {
  float start = 0;
  float end = 0;
  float fadeInEnd = 0;
  float fadeOutStart = 0;
};

// Time order: a comes before b when it ends before b starts.
struct KeyIntervalBefore {
  bool operator()(const KeyInterval& a, const KeyInterval& b) const { return a.end < b.start; }
};

// Intervals in time order. Overlapping intervals are equivalent, so the set keeps only the
// first of each overlapping group inserted. One sorted array rather than a tree: a document
// has a set per manual timeline, read once and then only walked.
class KeyIntervalSet {
 public:
  using const_iterator = std::vector<KeyInterval>::const_iterator;

  // Nothing when `interval` overlaps one already present.
  void insert(const KeyInterval& interval);
  // Inserts `intervals` one after another, in their order.
  void InsertAll(std::vector<KeyInterval>&& intervals);

  size_t size() const { return intervals_.size(); }
  bool empty() const { return intervals_.empty(); }
  const_iterator begin() const { return intervals_.begin(); }
  const_iterator end() const { return intervals_.end(); }

 private:
  std::vector<KeyInterval> intervals_;
};

void ReadKeyIntervals(DS_IOF_Archive& archive, KeyIntervalSet& intervals);
void WriteKeyIntervals(DS_IOF_Archive& archive, const KeyIntervalSet& intervals);
