#pragma once
#include <d3dx9math.h>

#include <cstdint>
#include <vector>

#include "core/archive/archive.h"
#include "core/params/media_param_t.h"
#include "core/params/safe_ptr.h"
#include "core/params/smart_point.h"

// A path node with Bezier handles. The handles are offsets from the position: the
// out-handle points towards the next node of a path, the in-handle towards the previous.
class DX_BSplinePnt : public DX_SmartPnt {
 public:
  DX_BSplinePnt() = default;
  // At `position`, with zero handles.
  explicit DX_BSplinePnt(const D3DXVECTOR3& position) : DX_SmartPnt(position) {}
  // Shares the other point's holder.
  DX_BSplinePnt(const DX_BSplinePnt&) = default;
  DX_BSplinePnt& operator=(const DX_BSplinePnt&) = default;
  // Takes the position and the holder of `point`; the handles stay.
  DX_BSplinePnt& operator=(const DX_SmartPnt& point) {
    DX_SmartPnt::operator=(point);
    return *this;
  }

  void Accept(ControlPointVisitor& visitor) override { visitor.VisitBSpline(*this); }

  // Version 1, then position, out-handle and in-handle (three floats each). Every vector
  // is set by the set rule, so attached controls run when it changes.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  MediaParamT<D3DXVECTOR3> outHandle;
  MediaParamT<D3DXVECTOR3> inHandle;
};

// A node of a polyline: where the line turns. Stored like a B-spline point.
class QXI_CornerBSplinePnt : public DX_BSplinePnt {
 public:
  QXI_CornerBSplinePnt() = default;
  explicit QXI_CornerBSplinePnt(const D3DXVECTOR3& position) : DX_BSplinePnt(position) {}
  explicit QXI_CornerBSplinePnt(const DX_BSplinePnt& point) : DX_BSplinePnt(point) {}

  void Accept(ControlPointVisitor& visitor) override { visitor.VisitCorner(*this); }
};

// A stop of a camera path: the camera reaches the next stop after `duration` seconds, and
// shows the scene at `zoom` percent here.
class DX_CamPathPnt : public DX_SmartPnt {
 public:
  DX_CamPathPnt() = default;
  explicit DX_CamPathPnt(const D3DXVECTOR3& position) : DX_SmartPnt(position) {}
  DX_CamPathPnt(const DX_CamPathPnt&) = default;
  DX_CamPathPnt& operator=(const DX_CamPathPnt&) = default;

  // Version 1, position (three floats), duration (float), zoom (unsigned).
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  MediaParamT<float> duration{5.0f};
  MediaParamT<unsigned int> zoom{100};
};

// Three floats x, y, depth, applied by the set rule. A stream that has ended leaves the
// coordinates it could not read.
void ReadSmartPoint(DS_IOF_Archive& archive, MediaParamTB<D3DXVECTOR3>& point);
void WriteSmartPoint(DS_IOF_Archive& archive, const MediaParamTB<D3DXVECTOR3>& point);

// One point as a path stores it: a plain point as its bare coordinates, the others as
// their versioned records.
inline void ReadPathPoint(DS_IOF_Archive& archive, DX_SmartPnt& point) { ReadSmartPoint(archive, point); }
inline void ReadPathPoint(DS_IOF_Archive& archive, DX_BSplinePnt& point) { point.Load(archive); }
inline void ReadPathPoint(DS_IOF_Archive& archive, DX_CamPathPnt& point) { point.Load(archive); }
inline void WritePathPoint(DS_IOF_Archive& archive, const DX_SmartPnt& point) {
  WriteSmartPoint(archive, point);
}
inline void WritePathPoint(DS_IOF_Archive& archive, const DX_BSplinePnt& point) { point.Save(archive); }
inline void WritePathPoint(DS_IOF_Archive& archive, const DX_CamPathPnt& point) { point.Save(archive); }

// The least number of bytes one stored point takes, for bounding a stored count.
template <class P>
constexpr uint64_t kStoredPointBytes = 12;
template <>
constexpr uint64_t kStoredPointBytes<DX_BSplinePnt> = 40;
template <>
constexpr uint64_t kStoredPointBytes<QXI_CornerBSplinePnt> = 40;
template <>
constexpr uint64_t kStoredPointBytes<DX_CamPathPnt> = 24;

// An unsigned count, then that many points, each new and appended to `points`, which is
// cleared first. A count larger than what can follow ends the stream and reads none.
template <class P>
void ReadPointVector(DS_IOF_Archive& archive, std::vector<DS_SafePtr<P>>& points) {
  points.clear();
  unsigned int count = 0;
  archive->ReadUInt(count);
  ReadCounted(archive.Stream(), count, kStoredPointBytes<P>, [&](int64_t) {
    DS_SafePtr<P> point = DS_SafePtr<P>::Create();
    ReadPathPoint(archive, *point);
    points.push_back(point);
  });
}

inline void ReadBSplinePointVector(DS_IOF_Archive& archive, std::vector<DS_SafePtr<DX_BSplinePnt>>& points) {
  ReadPointVector(archive, points);
}

// The count (unsigned), then each point.
template <class P>
void WritePointVector(DS_IOF_Archive& archive, const std::vector<DS_SafePtr<P>>& points) {
  archive->WriteUInt(static_cast<unsigned int>(points.size()));
  for (const DS_SafePtr<P>& point : points) WritePathPoint(archive, *point);
}

// A new point of kind P made from any control point: a copy when `source` is a P (sharing
// its holder), a corner from a B-spline point's position and handles, otherwise a point
// at `source`'s position.
template <class P>
DS_SafePtr<P> CopyControlPoint(const DX_SmartPnt& source);
template <>
DS_SafePtr<DX_SmartPnt> CopyControlPoint<DX_SmartPnt>(const DX_SmartPnt& source);
template <>
DS_SafePtr<DX_BSplinePnt> CopyControlPoint<DX_BSplinePnt>(const DX_SmartPnt& source);
template <>
DS_SafePtr<QXI_CornerBSplinePnt> CopyControlPoint<QXI_CornerBSplinePnt>(const DX_SmartPnt& source);
template <>
DS_SafePtr<DX_CamPathPnt> CopyControlPoint<DX_CamPathPnt>(const DX_SmartPnt& source);
