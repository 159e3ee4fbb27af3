#pragma once
#include <vector>

#include "geometry/paths/control_points.h"
#include "geometry/paths/smart_path.h"

// A path of Bezier-handled nodes, sampled `perSegment` times between each pair of nodes.
class SplinePath : public SmartPath<DX_BSplinePnt> {
 public:
  // The samples of the nodes in order.
  void Rebuild() override { SampleSpline(samples_, perSegment, false); }
  // Over the samples, not the walker's points.
  void ForEachSegment(SegmentCallback callback) const override {
    QXI_Curve::ForEachSegment(std::move(callback));
  }

  // Samples the nodes into `out`, in order or from the last to the first, and keeps the
  // total length.
  void SampleSpline(std::vector<CurveSample>& out, int samplesPerSegment, bool reversed);

  float Length() const { return length_; }

  int perSegment = 20;

 protected:
  void PrepareAppend(DX_BSplinePnt& added) override;

 private:
  float length_ = 0;
};
