#pragma once
#include <algorithm>

// One ordered pass over [first, last): `keep` runs on every item in turn, and the items it
// answers true for gather at the front in their order. Answers the end of the kept ones.
// The dropped are swapped behind it whole, for the caller to erase or reuse, so dropping
// many records in one frame costs one pass instead of an erase each.
template <class It, class Keep>
It KeepInOrder(It first, It last, Keep&& keep) {
  It kept = first;
  for (; first != last; ++first) {
    if (!keep(*first)) continue;
    if (kept != first) std::iter_swap(kept, first);
    ++kept;
  }
  return kept;
}

// The same over a whole vector, erasing the dropped.
template <class Vector, class Keep>
void KeepInOrder(Vector& items, Keep&& keep) {
  items.erase(KeepInOrder(items.begin(), items.end(), keep), items.end());
}
