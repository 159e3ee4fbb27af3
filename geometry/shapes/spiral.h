#pragma once
#include "core/params/angle_params.h"
#include "core/params/scaled_param.h"
#include "geometry/shapes/area_shapes.h"

// The arms of a spiral: their count, angular width, the rotation of the first, the turn
// sense (s = 2 x sense - 1) and the twist T, the turn per unit of radius.
class SpiralParams {
 public:
  // Its own version (read and not used), rotation and arm width in degrees, count, sense,
  // T's stored value; each set by the set rule.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  float TurnSign() const { return 2.0f * static_cast<float>(turnSense.Value()) - 1.0f; }

  QXI_SmartAngle rotation;
  QXI_Angle armWidth;
  MediaParamT<unsigned int> armCount{3};
  MediaParamT<int> turnSense{0};
  UINTSclaleTo<float> twist{6.2831855e-6f, 0.0f, 100};
};

// A disc of `radius` cut into arms that wind about the centre. Its type name is spelled as
// the stored projects know it; its tag is "QXI_VGeom2D_Spiral".
class QXI_VGeom2D_Spiral final : public QXI_VGeom2D_Figure {
 public:
  QXI_VGeom2D_Spiral() { arms.armWidth.Set(45); }

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VGeom2D_Speral"; }
  std::unique_ptr<QXI_VGeom2D> Clone() const override { return std::make_unique<QXI_VGeom2D_Spiral>(*this); }

  // u = sqrt of the first draw, v the second: uniform over the disc.
  bool RandomPoint(D3DXVECTOR3& outPoint) const override;
  // u out along the radius; v picks the arm (N x N x v, whole part) and the place across it
  // (fractional part). No arms puts every point on the first arm's edge.
  bool PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3* outDirection) const override;
  // Across the arms. An untwisted spiral takes the twisted formula's limit, -s along the
  // radius; the centre itself gives (1, 0, 0).
  D3DXVECTOR3 NormalAt(const D3DXVECTOR3& point) const override;
  bool Accept(ShapeVisitor& visitor) override { return visitor.VisitSpiral(*this); }

  MediaParamT<unsigned int> radius{300};
  SpiralParams arms;

 protected:
  void ForEachOwnParam(const ParamCallback& callback) override;
};
