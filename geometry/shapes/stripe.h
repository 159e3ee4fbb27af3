#pragma once
#include "core/params/container_params.h"
#include "core/params/spread_params.h"
#include "geometry/shapes/curve_shapes.h"

// A band along a curve shape. Its width at u is G(u) x W x F, G being the width graph, W
// the base and F the spread factor of `width`; v runs across the band, 0.5 on the curve.
// Without a curve shape it answers false and the origin.
class QXI_VGeom2D_Stripe final : public QXI_VGeom2D {
 public:
  // The curve is a new polyline made by class name.
  QXI_VGeom2D_Stripe();
  QXI_VGeom2D_Stripe& operator=(const QXI_VGeom2D_Stripe&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // A shape that is not a curve shape leaves the curve empty.
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VGeom2D_Stripe"; }
  // With its own copy of the curve shape.
  std::unique_ptr<QXI_VGeom2D> Clone() const override;

  // The point offset sideways by the width at u; the direction, when asked for, is the
  // unit normal on the offset's side.
  bool PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3* outDirection) const override;
  D3DXVECTOR3 GetCentre() const override;
  // Points away from the curve, towards the side `point` is on; a band of no width has
  // the curve's own normal on both sides.
  D3DXVECTOR3 NormalAt(const D3DXVECTOR3& point) const override;
  bool Accept(ShapeVisitor& visitor) override { return visitor.VisitStripe(*this); }

  QXI_SmartGeom<QXI_VGeom2D_Curve> curve;
  GraphSpreadParam width;

 private:
  QXI_VGeom2D_Stripe(const QXI_VGeom2D_Stripe& other);
};
