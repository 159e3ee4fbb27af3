/*
 * Implements the curve-backed shapes. The base class maps u to arc length on a curve that each
 * concrete class owns. Node-defined shapes rebuild that curve from their own node list. The
 * polyline, cubic spline and B-spline each copy and stream nodes of their own point kind. Saving
 * writes the class head, the nodes, the curve head and the base head; loading reads them back in
 * the same order, taking each parent head through ReadParentVersion.
 */
#include "geometry/shapes/curve_shapes.h"

#include <algorithm>

namespace {

// Pushes the node that CopyControlPoint<P> builds from `point`, where P is the curve's point type.
// It does not rebuild; callers rebuild once they have appended everything.
template <class P>
void AppendNodeCopy(QXI_SmartCurve<P>& curve, const DX_SmartPnt& point) {
  curve.nodes.Value().push_back(CopyControlPoint<P>(point));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Curve shape

bool QXI_VGeom2D_Curve::PointAt(float u, float, D3DXVECTOR3& outPoint, D3DXVECTOR3* outDirection) const {
  // u is a fraction of the arc length: u = 0.25 on a curve of length 80 asks for distance 20. v is
  // ignored and the side offset is always 0.
  return curve_->PointAtDistance(u * curve_->GetLength(), 0, outPoint, outDirection);
}

D3DXVECTOR3 QXI_VGeom2D_Curve::GetCentre() const {
  D3DXVECTOR3 centre, direction;
  // The direction is asked for and thrown away. The centre is the point at half the arc length,
  // not an average of the nodes.
  curve_->PointAtDistance(0.5f * curve_->GetLength(), 0, centre, &direction);
  return centre;
}

D3DXVECTOR3 QXI_VGeom2D_Curve::NormalAt(const D3DXVECTOR3& point) const {
  D3DXVECTOR3 d;
  // Only the closest point's direction is needed. With y down, d = (1, 0, 0) gives (0, -1, 0),
  // which points up on screen.
  curve_->ClosestPoint(point, nullptr, &d);
  return D3DXVECTOR3(d.y, -d.x, -0.0f);
}

DS_SafePtr<QXI_VGeom2D_Curve> QXI_VGeom2D_Curve::FromShape(std::unique_ptr<QXI_VGeom2D> shape) {
  // The cast comes before release. On failure the unique_ptr still owns the shape and frees it on
  // return; on success ownership passes to the counted pointer.
  auto* curve = dynamic_cast<QXI_VGeom2D_Curve*>(shape.get());
  if (!curve) return DS_SafePtr<QXI_VGeom2D_Curve>();
  shape.release();
  return DS_SafePtr<QXI_VGeom2D_Curve>(curve);
}

DS_SafePtr<QXI_VGeom2D_Curve> QXI_VGeom2D_Curve::CreateCurveCopy(const std::string& className) const {
  return FromShape(CreateByName(className));
}

// ---------------------------------------------------------------------------------------
// Node-defined shapes

DS_SafePtr<QXI_VGeom2D_Curve> QXI_VGeom2D_NodeDefined::CreateCurveCopy(const std::string& className) const {
  DS_SafePtr<QXI_VGeom2D_Curve> copy = QXI_VGeom2D_Curve::CreateCurveCopy(className);
  // An empty copy, or a curve shape that is not node-defined, comes back without nodes. Each node
  // goes through the target's AppendNode, so it takes the target's point kind. A line segment
  // target ignores appended nodes and stays empty.
  auto* target = dynamic_cast<QXI_VGeom2D_NodeDefined*>(copy.Get());
  if (!target) return copy;
  for (int i = 0; const DX_SmartPnt* node = GetNode(i); ++i) target->AppendNode(*node);
  // One rebuild after all nodes, rather than one per node.
  target->Curve().Rebuild();
  return copy;
}

void QXI_VGeom2D_NodeDefined::AddNode(const DX_SmartPnt& point) {
  AppendNode(point);
  Curve().Rebuild();
}

bool QXI_VGeom2D_NodeDefined::Load(DS_IOF_Archive& archive, int) {
  // Nodes are read and the curve rebuilt before the parent heads, in SaveNodeList's order. The
  // parent version read here is the curve block's head; the curve Load then reads the base head.
  ReadNodes(archive);
  Curve().Rebuild();
  QXI_VGeom2D_Curve::Load(archive, archive.ReadParentVersion());
  // False once the archive reports it has ended.
  return !archive->Ended();
}

void QXI_VGeom2D_NodeDefined::SaveNodeList(DS_IOF_Archive& archive) const {
  WriteNodes(archive);
  SaveCurveBlock(archive);
}

// ---------------------------------------------------------------------------------------
// Polyline and line segment

bool QXI_VGeom2D_Polyline::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGeom2D_Polyline", 1);
  SaveNodeList(archive);
  return true;
}

std::unique_ptr<QXI_VGeom2D> QXI_VGeom2D_Polyline::Clone() const {
  return std::unique_ptr<QXI_VGeom2D>(new QXI_VGeom2D_Polyline(nodeCurve_));
}

bool QXI_VGeom2D_Polyline::SetLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  // Existing nodes stay, so on a non-empty polyline this extends the line rather than replacing
  // it.
  nodeCurve_.nodes.Value().push_back(DS_SafePtr<QXI_CornerBSplinePnt>::Create(from));
  nodeCurve_.nodes.Value().push_back(DS_SafePtr<QXI_CornerBSplinePnt>::Create(to));
  nodeCurve_.Rebuild();
  return true;
}

bool QXI_VGeom2D_Polyline::GetBounds(D3DXVECTOR3& outMin, D3DXVECTOR3& outMax) const {
  const auto& nodes = nodeCurve_.nodes.Value();
  if (nodes.empty()) return false;
  // Both corners start at the first node, so their z is that node's and the loop never changes it.
  // Nodes (0, 5) and (4, 1) give min (0, 1) and max (4, 5).
  D3DXVECTOR3 low = nodes.front()->Value();
  D3DXVECTOR3 high = low;
  for (const auto& node : nodes) {
    const D3DXVECTOR3& p = node->Value();
    low.x = std::min(low.x, p.x);
    low.y = std::min(low.y, p.y);
    high.x = std::max(high.x, p.x);
    high.y = std::max(high.y, p.y);
  }
  outMin = low;
  outMax = high;
  return true;
}

void QXI_VGeom2D_Polyline::AppendNode(const DX_SmartPnt& point) { AppendNodeCopy(nodeCurve_, point); }
void QXI_VGeom2D_Polyline::ReadNodes(DS_IOF_Archive& archive) {
  ReadPointVector(archive, nodeCurve_.nodes.Value());
}
void QXI_VGeom2D_Polyline::WriteNodes(DS_IOF_Archive& archive) const {
  WritePointVector(archive, nodeCurve_.nodes.Value());
}

bool QXI_VGeom2D_LineSegment::Save(DS_IOF_Archive& archive) {
  // Its own head comes first, then the polyline's whole block. Load below skips that inner head.
  archive.WriteBlockHead(L"QXI_VGeom2D_LineSegment", 1);
  return QXI_VGeom2D_Polyline::Save(archive);
}

void QXI_VGeom2D_LineSegment::Load(DS_IOF_Archive& archive, int version) {
  // Reads past the polyline head and goes straight to the node-defined load, because the polyline
  // Load adds nothing to it.
  archive.ReadParentVersion();
  QXI_VGeom2D_NodeDefined::Load(archive, version);
}

std::unique_ptr<QXI_VGeom2D> QXI_VGeom2D_LineSegment::Clone() const {
  return std::unique_ptr<QXI_VGeom2D>(new QXI_VGeom2D_LineSegment(NodeCurve()));
}

// ---------------------------------------------------------------------------------------
// Cubic spline and B-spline

bool QXI_VGeom2D_CubicSpline::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGeom2D_CubicSpline", 1);
  SaveNodeList(archive);
  return true;
}

std::unique_ptr<QXI_VGeom2D> QXI_VGeom2D_CubicSpline::Clone() const {
  return std::unique_ptr<QXI_VGeom2D>(new QXI_VGeom2D_CubicSpline(nodeCurve_));
}

void QXI_VGeom2D_CubicSpline::AppendNode(const DX_SmartPnt& point) { AppendNodeCopy(nodeCurve_, point); }
void QXI_VGeom2D_CubicSpline::ReadNodes(DS_IOF_Archive& archive) {
  ReadPointVector(archive, nodeCurve_.nodes.Value());
}
void QXI_VGeom2D_CubicSpline::WriteNodes(DS_IOF_Archive& archive) const {
  WritePointVector(archive, nodeCurve_.nodes.Value());
}

bool QXI_VGeom2D_BSpline::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGeom2D_BSpline", 1);
  SaveNodeList(archive);
  return true;
}

std::unique_ptr<QXI_VGeom2D> QXI_VGeom2D_BSpline::Clone() const {
  return std::unique_ptr<QXI_VGeom2D>(new QXI_VGeom2D_BSpline(nodeCurve_));
}

bool QXI_VGeom2D_BSpline::SetLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  // From (0, 0, 0) to (10, 0, 0) the chord is (10, 0, 0), giving handles (3, 0, 0) and (-3, 0, 0).
  // As with the polyline, existing nodes are kept.
  const D3DXVECTOR3 chord = to - from;
  auto start = DS_SafePtr<DX_BSplinePnt>::Create(from);
  start->outHandle.Value() = chord * 0.3f;
  auto end = DS_SafePtr<DX_BSplinePnt>::Create(to);
  end->inHandle.Value() = chord * -0.3f;
  nodeCurve_.nodes.Value().push_back(start);
  nodeCurve_.nodes.Value().push_back(end);
  nodeCurve_.Rebuild();
  return true;
}

void QXI_VGeom2D_BSpline::AppendNode(const DX_SmartPnt& point) { AppendNodeCopy(nodeCurve_, point); }
void QXI_VGeom2D_BSpline::ReadNodes(DS_IOF_Archive& archive) {
  ReadPointVector(archive, nodeCurve_.nodes.Value());
}
void QXI_VGeom2D_BSpline::WriteNodes(DS_IOF_Archive& archive) const {
  WritePointVector(archive, nodeCurve_.nodes.Value());
}
