#pragma once
#include <d3dx9math.h>

#include <functional>
#include <vector>

#include "core/params/media_param.h"
#include "core/params/safe_ptr.h"
#include "geometry/paths/curve_sample.h"
#include "geometry/paths/curve_tracker.h"

class DX_SmartPnt;

// A parameter that turns its control points into samples with arc lengths, and answers
// length, point-at-distance and closest-point questions on them. The samples are rebuilt
// by Rebuild, which owners call after the points change and readers after reading.
class QXI_Curve : public MediaParam {
 public:
  using SegmentCallback = std::function<void(const D3DXVECTOR3& from, const D3DXVECTOR3& to)>;
  using SpanCallback = std::function<void(float start, float end)>;

  QXI_Curve() = default;
  // Copies the samples and the setting, not the controls.
  QXI_Curve(const QXI_Curve&) = default;
  QXI_Curve& operator=(const QXI_Curve&) = default;

  virtual int GetPointCount() const { return 0; }
  // Erases point `index` and tells the controls but `source`; nothing past the end.
  virtual void RemovePoint(int index, MediaControl* source) {}
  // Null past the end.
  virtual DX_SmartPnt* GetPoint(int index) const { return nullptr; }
  // Appends a new point made from `point` and tells the controls but `source`; null where
  // the curve holds no points.
  virtual DX_SmartPnt* InsertPoint(const DX_SmartPnt& point, MediaControl* source) { return nullptr; }
  // The nearest point of the sampled curve to `point`, and the unit direction of its
  // segment (the first segment wins a tie). The direction starts as (1, 0, 0); false with
  // fewer than two samples.
  virtual bool ClosestPoint(const D3DXVECTOR3& point, D3DXVECTOR3* outPoint, D3DXVECTOR3* outDirection) const;
  // 0 with fewer than two samples.
  virtual float GetLength() const;
  // As CurveTracker::Seek from the start.
  virtual bool PointAtDistance(float distance, float sideOffset, D3DXVECTOR3& outPoint,
                               D3DXVECTOR3* outDirection) const;
  virtual void Rebuild() { samples_ = BuildSamples(sampleCount); }
  // The samples of the current points; none on the base.
  virtual std::vector<CurveSample> BuildSamples(int setting) const { return {}; }
  // Every pair of consecutive samples in order.
  virtual void ForEachSegment(SegmentCallback callback) const;
  // The start and end distance of every segment in order.
  virtual void ForEachSpan(SpanCallback callback) const;

  // A cursor at the start; it reads this curve's samples, so the curve must outlive it.
  DS_SafePtr<CurveTracker> CreateTracker() const { return DS_SafePtr<CurveTracker>::Create(samples_); }

  const std::vector<CurveSample>& Samples() const { return samples_; }

  int sampleCount = 20;

 protected:
  std::vector<CurveSample> samples_;
};
