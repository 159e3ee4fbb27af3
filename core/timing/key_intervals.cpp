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
  std::vector<KeyInterval> read;
  ReadCounted(archive.Stream(), count, 4 * sizeof(float), [&](int64_t index) {
    // The count has been checked against what remains.
    if (index == 0) read.reserve(static_cast<size_t>(count));
    KeyInterval interval;
    archive->ReadFloat(interval.start);
    archive->ReadFloat(interval.end);
    archive->ReadFloat(interval.fadeInEnd);
    archive->ReadFloat(interval.fadeOutStart);
    if (!archive->Ended()) read.push_back(interval);
  });
  intervals.InsertAll(std::move(read));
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
