#pragma once
#include <vector>

#include "core/params/container_params.h"
#include "geometry/paths/control_points.h"
#include "geometry/paths/curve.h"

// A curve over an undoable vector of shared nodes of kind P. The vector's index parameter
// holds the index of the node inserted last (-1 before any).
template <class P>
class QXI_SmartCurve : public QXI_Curve {
 public:
  QXI_SmartCurve() = default;
  // Shares the source's nodes (each gains a reference) and copies its samples, setting and
  // last-inserted index, silently; the node vector's history starts at the copied list
  // and no control of the source comes along.
  QXI_SmartCurve(const QXI_SmartCurve&) = default;

  int GetPointCount() const override { return static_cast<int>(nodes.Value().size()); }

  // Tells the node vector, then the curve's controls.
  void RemovePoint(int index, MediaControl* source) override {
    if (index < 0 || index >= GetPointCount()) return;
    nodes.Value().erase(nodes.Value().begin() + index);
    nodes.NotifyChanged(source);
    NotifyChanged(source);
  }

  P* GetPoint(int index) const override {
    return index >= 0 && index < GetPointCount() ? nodes.Value()[index].Get() : nullptr;
  }

  P* InsertPoint(const DX_SmartPnt& point, MediaControl* source) override {
    DS_SafePtr<P> added = CopyControlPoint<P>(point);
    if (!nodes.Value().empty()) PrepareAppend(*nodes.Value().back(), *added);
    nodes.Value().push_back(added);
    nodes.currentIndex.Set(GetPointCount() - 1);
    nodes.NotifyChanged(source);
    NotifyChanged(source);
    return added.Get();
  }

  QXI_SmartVectorPtr<P> nodes;

 protected:
  // `added` is about to follow `last`; curves with handles shape them here.
  virtual void PrepareAppend(P& last, P& added) {}
};

// A Bezier curve through its nodes.
class QXI_SmartBSpline : public QXI_SmartCurve<DX_BSplinePnt> {
 public:
  // `perSegment` samples between each pair of nodes, as a spline path samples.
  std::vector<CurveSample> BuildSamples(int perSegment) const override;

 protected:
  void PrepareAppend(DX_BSplinePnt& last, DX_BSplinePnt& added) override;
};

// Straight segments from corner to corner.
class QXI_SmartPolyline : public QXI_SmartCurve<QXI_CornerBSplinePnt> {
 public:
  QXI_SmartPolyline() = default;
  // A node curve copied into a polyline: see QXI_SmartCurve's copy.
  explicit QXI_SmartPolyline(const QXI_SmartCurve<QXI_CornerBSplinePnt>& curve) : QXI_SmartCurve(curve) {}

  // One sample per node (the setting is not used). Each sample's direction is the unit
  // bisector of its two segments; the first takes its segment's, the last the last
  // segment's.
  std::vector<CurveSample> BuildSamples(int setting) const override;

 protected:
  void PrepareAppend(QXI_CornerBSplinePnt& last, QXI_CornerBSplinePnt& added) override;
};

// An interpolating cubic spline through the corners: nodeCount x setting + 1 samples,
// evenly spaced in the spline's parameter. Its sample directions stay zero, so a side
// offset moves nothing and a tracker reports no direction on it. Below three nodes it is
// a polyline.
class QXI_SmartCubicSpline : public QXI_SmartPolyline {
 public:
  QXI_SmartCubicSpline() = default;
  explicit QXI_SmartCubicSpline(const QXI_SmartCurve<QXI_CornerBSplinePnt>& curve)
      : QXI_SmartPolyline(curve) {}

  std::vector<CurveSample> BuildSamples(int setting) const override;
};
