/*
 * Evaluates and stores keyed graphs. The line interpolates between its keys using a cursor the
 * caller holds. The Bezier graph nests the whole line block after its own control points, and the
 * straight line writes the same key block under its own tag.
 */
#include "geometry/graphs/keyed_graphs.h"

float QXI_VGraph_Line::Evaluate(float x, int& cursor) const {
  const int count = static_cast<int>(keys_.size());
  // The cursor only moves forward, so a run of calls with rising x walks the keys once; it stops
  // on the first key at or past x.
  if (cursor < 0) cursor = 0;
  if (cursor >= count) return 0;
  while (keys_[cursor].x < x) {
    if (++cursor == count) return 0;
  }
  const GraphKey& to = keys_[cursor];
  // No key before the first: its own value.
  if (cursor == 0) return to.y;
  const GraphKey& from = keys_[cursor - 1];
  // Two keys at one x would divide by zero; the later key's value holds there.
  if (to.x == from.x) return to.y;
  // Keys (0, 1) and (2, 5) at x = 1: the cursor stops at 1, and the result is 1 + 0.5 * 4 = 3.
  return from.y + (x - from.x) / (to.x - from.x) * (to.y - from.y);
}

bool QXI_VGraph_Line::GetKey(int index, float& x, float& y) const {
  if (index < 0 || index >= static_cast<int>(keys_.size())) return false;
  x = keys_[index].x;
  y = keys_[index].y;
  return true;
}

void QXI_VGraph_Line::Load(DS_IOF_Archive& archive, int) {
  keys_.clear();
  int count = 0;
  archive->ReadInt(count);
  // Each key takes two floats, which bounds how many the stream can hold; the base block follows,
  // in the order SaveKeyBlock writes it.
  ReadCounted(archive.Stream(), count, 2 * sizeof(float), [&](int64_t) {
    GraphKey key;
    archive->ReadFloat(key.x);
    archive->ReadFloat(key.y);
    keys_.push_back(key);
  });
  QXI_VGraph::Load(archive, archive.ReadParentVersion());
}

void QXI_VGraph_Line::SaveKeyBlock(DS_IOF_Archive& archive, const qxi_string& tag) const {
  archive.WriteBlockHead(tag, 1);
  archive->WriteInt(static_cast<int>(keys_.size()));
  for (const GraphKey& key : keys_) {
    archive->WriteFloat(key.x);
    archive->WriteFloat(key.y);
  }
  SaveBaseBlock(archive);
}

bool QXI_VGraph_Line::Save(DS_IOF_Archive& archive) {
  SaveKeyBlock(archive, L"QXI_VGraph_Line");
  return true;
}

bool QXI_VGraph_QBezier::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGraph_QBezier", 1);
  for (const GraphKey& point : controlPoints_) {
    archive->WriteFloat(point.x);
    archive->WriteFloat(point.y);
  }
  SaveKeyBlock(archive, L"QXI_VGraph_Line");
  return true;
}

void QXI_VGraph_QBezier::Load(DS_IOF_Archive& archive, int) {
  // Reads in Save's order: the three control points, then the nested line block.
  for (GraphKey& point : controlPoints_) {
    archive->ReadFloat(point.x);
    archive->ReadFloat(point.y);
  }
  QXI_VGraph_Line::Load(archive, archive.ReadParentVersion());
}

bool QXI_VGraph_StraightLine::Save(DS_IOF_Archive& archive) {
  SaveKeyBlock(archive, L"QXI_VGraph_StraightLine");
  return true;
}
