#pragma once
#include <d3dx9math.h>

#include <vector>

#include "core/params/media_param_t.h"
#include "geometry/paths/curve.h"

// Where a walker stands between the points of a path.
struct PingPongWalker {
  float distance = 0;  // into the segment from `index` towards the next point
  int index = 0;
  bool forward = true;
  D3DXVECTOR3 direction{0, 0, 0};  // unit direction of the current segment
};

// A curve over a list of control points that can also be walked back and forth along the
// straight segments between them (or between 101 points of a smooth spline through them,
// when smoothing is on).
class QXI_PathCtrlPoints : public QXI_Curve {
 public:
  QXI_PathCtrlPoints() = default;
  QXI_PathCtrlPoints(const QXI_PathCtrlPoints&) = default;
  QXI_PathCtrlPoints& operator=(const QXI_PathCtrlPoints&) = default;

  // Rebuilds the walker's points from the control points.
  void Rebuild() override;
  // Every pair of consecutive walker points in order.
  void ForEachSegment(SegmentCallback callback) const override;

  // The caller first adds its step to `walker.distance`. Gives the position reached,
  // turning back at either end; the walker restarts when its index has run past the
  // points. No points leave `outPosition` as it is; a single point or a path of no length
  // gives the current point. Distances beyond a whole round trip are reduced by whole
  // round trips first, so the walk ends for any distance.
  void AdvancePingPong(D3DXVECTOR3& outPosition);

  const std::vector<D3DXVECTOR3>& WalkPoints() const { return walkPoints_; }

  MediaParamT<int> smoothing;
  PingPongWalker walker;

 private:
  std::vector<D3DXVECTOR3> walkPoints_;
  float walkLength_ = 0;  // of the walker's points, end to end
};
