#include "core/timing/key_intervals.h"

#include <algorithm>
#include <set>

namespace {

// Whether each interval is well formed and ends before the next starts: then inserting
// them one after another keeps them all, in this order.
bool InStoredOrder(const std::vector<KeyInterval>& intervals) {
  const KeyIntervalBefore before;
  for (size_t i = 0; i < intervals.size(); ++i) {
    if (!(intervals[i].start <= intervals[i].end)) return false;
    if (i > 0 && !before(intervals[i - 1], intervals[i])) return false;
  }
  return true;
}

}  // namespace

void KeyIntervalSet::insert(const KeyInterval& interval) {
  // As a tree inserts: after the last interval not after this one, unless that one is
  // equivalent to it.
  const KeyIntervalBefore before;
  const auto at = std::upper_bound(intervals_.begin(), intervals_.end(), interval, before);
  if (at != intervals_.begin() && !before(*(at - 1), interval)) return;
  intervals_.insert(at, interval);
}

void KeyIntervalSet::InsertAll(std::vector<KeyInterval>&& intervals) {
  // A stored set comes in order and is taken whole. Any other order, which only a damaged
  // or hostile file has, goes through a tree, so that it costs n log n rather than a shift
  // of the array per interval.
  if (intervals_.empty() && InStoredOrder(intervals)) {
    intervals_ = std::move(intervals);
    return;
  }
  std::set<KeyInterval, KeyIntervalBefore> ordered(intervals_.begin(), intervals_.end());
  for (const KeyInterval& interval : intervals) ordered.insert(interval);
  intervals_.assign(ordered.begin(), ordered.end());
}

void ReadKeyIntervals(DS_IOF_Archive& archive, KeyIntervalSet& intervals) {
  int count = 0;
  archive->ReadInt(count);
  // An interval is stored as its four floats in the struct's order, so the whole set is
  // one read once its count is known to fit in what remains.
  static_assert(sizeof(KeyInterval) == 4 * sizeof(float), "stored intervals are four floats");
  if (count <= 0 || !archive->Admit(static_cast<uint64_t>(count), sizeof(KeyInterval))) return;
  std::vector<KeyInterval> read(static_cast<size_t>(count));
  archive->ReadBytes(static_cast<uint32_t>(read.size() * sizeof(KeyInterval)), read.data());
  if (!archive->Ended()) intervals.InsertAll(std::move(read));
}

void WriteKeyIntervals(DS_IOF_Archive& archive, const KeyIntervalSet& intervals) {
  archive->WriteInt(static_cast<int>(intervals.size()));
  for (const KeyInterval& interval : intervals) {
    archive->WriteFloat(interval.start);
    archive->WriteFloat(interval.end);
    archive->WriteFloat(interval.fadeInEnd);
    archive->WriteFloat(interval.fadeOutStart);
  }
}
