/*
 * A band sampled from a curve shape. PointAt turns u into arc length and v into a signed sideways
 * offset scaled by the width graph. NormalAt picks a side from the closest point on the curve.
 * Each stripe owns its curve shape: it is made new, cloned on copy and replaced on load.
 */
#include "geometry/shapes/stripe.h"

#include "geometry/paths/curve_sample.h"

QXI_VGeom2D_Stripe::QXI_VGeom2D_Stripe() {
  // If no class is registered under that name, the curve stays empty.
  curve.Set(QXI_VGeom2D_Curve::FromShape(CreateByName("QXI_VGeom2D_Polyline")));
}

QXI_VGeom2D_Stripe::QXI_VGeom2D_Stripe(const QXI_VGeom2D_Stripe& other) : width(other.width) {
  if (other.curve.Value()) curve.Set(QXI_VGeom2D_Curve::FromShape(other.curve.Value()->Clone()));
}

bool QXI_VGeom2D_Stripe::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGeom2D_Stripe", 1);
  // Without a curve a blank polyline stands in, so that the block reads back.
  if (curve.Value()) {
    curve.Value()->Save(archive);
  } else {
    QXI_VGeom2D_Polyline().Save(archive);
  }
  width.Save(archive);
  SaveBaseBlock(archive);
  return true;
}

void QXI_VGeom2D_Stripe::Load(DS_IOF_Archive& archive, int) {
  curve.Set(QXI_VGeom2D_Curve::FromShape(ReadByClassName(archive)));
  ReadGraphSpreadParam(archive, width);
  LoadBaseBlock(archive);
}

std::unique_ptr<QXI_VGeom2D> QXI_VGeom2D_Stripe::Clone() const {
  return std::unique_ptr<QXI_VGeom2D>(new QXI_VGeom2D_Stripe(*this));
}

bool QXI_VGeom2D_Stripe::PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3* outDirection) const {
  const QXI_VGeom2D_Curve* shape = curve.Value().Get();
  if (!shape) return false;
  int cursor = 1;
  const QXI_VGraph* graph = width.graph.Value().Get();
  const float profile = graph ? graph->Evaluate(u, cursor) : 1.0f;
  // With W x F = 20 and a profile of 1, v = 1 gives w = 10, v = 0 gives -10, and v = 0.5 stays on
  // the curve.
  const float w = profile * width.base.ScaledValue() * width.spread.ScaledValue() * (v - 0.5f);
  const bool found = shape->PointAtDistance(shape->GetLength() * u, w, outPoint, outDirection);
  if (outDirection) {
    const D3DXVECTOR3 d = NormaliseOrUnitX(*outDirection);
    *outDirection = D3DXVECTOR3(-d.y, d.x, 0);
    // d = (1, 0, 0) gives (0, 1, 0), which flips to (0, -1, 0) when w > 0. w = 0 keeps (0, 1, 0).
    if (w > 0) *outDirection = -*outDirection;
  }
  return found;
}

D3DXVECTOR3 QXI_VGeom2D_Stripe::GetCentre() const {
  return curve.Value() ? curve.Value()->GetCentre() : D3DXVECTOR3(0, 0, 0);
}

D3DXVECTOR3 QXI_VGeom2D_Stripe::NormalAt(const D3DXVECTOR3& point) const {
  D3DXVECTOR3 c = point;
  D3DXVECTOR3 d(1, 0, 0);
  if (curve.Value()) curve.Value()->Curve().ClosestPoint(point, &c, &d);
  if (width.base.Value() == 0) return D3DXVECTOR3(d.y, -d.x, -0.0f);
  // The z part of the cross product of d with the offset from the closest point picks the side,
  // and 0 counts as positive. With d = (1, 0, 0) and a point 2 below the curve, side = 2 and the
  // normal is (0, 1, 0).
  const float side = d.x * (point.y - c.y) - d.y * (point.x - c.x);
  const float s = side < 0 ? -1.0f : 1.0f;
  return D3DXVECTOR3(-d.y * s, d.x * s, 0);
}
