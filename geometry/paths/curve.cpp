/*
 * Answers geometric questions on the curve's samples: the closest point by projecting onto each
 * segment, the length from the cumulative sums, and the point at a distance through a throwaway
 * tracker. All of these depend on samples_ having been rebuilt after the last point change.
 */
#include "geometry/paths/curve.h"

bool QXI_Curve::ClosestPoint(const D3DXVECTOR3& point, D3DXVECTOR3* outPoint,
                             D3DXVECTOR3* outDirection) const {
  if (outDirection) *outDirection = D3DXVECTOR3(1, 0, 0);
  if (samples_.size() < 2) return false;
  size_t best = 0;
  D3DXVECTOR3 bestPoint = samples_[0].position;
  float bestDistance = -1;
  for (size_t i = 0; i + 1 < samples_.size(); ++i) {
    const D3DXVECTOR3& p = samples_[i].position;
    const D3DXVECTOR3 segment = samples_[i + 1].position - p;
    const float length = samples_[i].length;
    D3DXVECTOR3 candidate = p;
    if (length != 0) {
      const D3DXVECTOR3 toPoint = point - p;
      // Projects onto the segment using its stored length, and clamps so the candidate stays
      // inside it. Segment (0,0,0) to (2,0,0) and point (1,1,0): t = 2 / 4 = 0.5, candidate
      // (1,0,0), squared distance 1.
      float t = D3DXVec3Dot(&toPoint, &segment) / (length * length);
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      candidate = p + segment * t;
    }
    const D3DXVECTOR3 offset = point - candidate;
    const float distance = D3DXVec3Dot(&offset, &offset);
    // Squared distances compare like distances; -1 marks that no candidate has been seen yet.
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestPoint = candidate;
      bestDistance = distance;
    }
  }
  if (outPoint) *outPoint = bestPoint;
  if (outDirection) *outDirection = SegmentDirection(samples_, best);
  return true;
}

float QXI_Curve::GetLength() const {
  // The last sample holds 0, so the total sits on the sample before it.
  return samples_.size() < 2 ? 0.0f : samples_[samples_.size() - 2].cumulative;
}

bool QXI_Curve::PointAtDistance(float distance, float sideOffset, D3DXVECTOR3& outPoint,
                                D3DXVECTOR3* outDirection) const {
  // A fresh tracker per call leaves no cursor state between queries.
  CurveTracker tracker(samples_);
  D3DXVECTOR3 direction;
  const bool found = tracker.Seek(outPoint, direction, distance, sideOffset);
  if (outDirection) *outDirection = direction;
  return found;
}

void QXI_Curve::ForEachSegment(SegmentCallback callback) const {
  for (size_t i = 1; i < samples_.size(); ++i) callback(samples_[i - 1].position, samples_[i].position);
}

void QXI_Curve::ForEachSpan(SpanCallback callback) const {
  for (size_t i = 0; i + 1 < samples_.size(); ++i) {
    callback(i == 0 ? 0.0f : samples_[i - 1].cumulative, samples_[i].cumulative);
  }
}
