#pragma once
#include "core/params/angle_params.h"
#include "core/params/scaled_param.h"
#include "geometry/shapes/vgeom2d.h"

// An area shape placed at a centre. Points keep the centre's depth unless a class says
// otherwise; PointAt never writes a direction.
class QXI_VGeom2D_Figure : public QXI_VGeom2D {
 public:
  D3DXVECTOR3 GetCentre() const override { return centre.Value(); }
  D3DXVECTOR3 NormalAt(const D3DXVECTOR3&) const override { return D3DXVECTOR3(1, 0, 0); }

  // The centre (three floats), then the base block.
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<D3DXVECTOR3> centre;

 protected:
  // The figure block after a subclass's own fields.
  void SaveFigureBlock(DS_IOF_Archive& archive) const;
  void LoadFigureBlock(DS_IOF_Archive& archive) {
    QXI_VGeom2D_Figure::Load(archive, archive.ReadParentVersion());
  }
  // Offset from the centre.
  D3DXVECTOR3 FromCentre(const D3DXVECTOR3& point) const { return point - centre.Value(); }
};

// A width x height rectangle around the centre, edges included.
class QXI_VGeom2D_Rect final : public QXI_VGeom2D_Figure {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VGeom2D_Rect"; }
  std::unique_ptr<QXI_VGeom2D> Clone() const override { return std::make_unique<QXI_VGeom2D_Rect>(*this); }

  // u across, v down, each 0..1 from the top-left corner.
  bool PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3* outDirection) const override;
  bool Contains(const D3DXVECTOR3& point) const override;
  // False, the hit untouched, from a point outside. A zero direction hits the point itself.
  bool CastToEdge(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, D3DXVECTOR3& outHit) const override;
  // Of the nearest edge; a tie goes to the horizontal edge.
  D3DXVECTOR3 NormalAt(const D3DXVECTOR3& point) const override;
  bool Accept(ShapeVisitor& visitor) override { return visitor.VisitRect(*this); }

  MediaParamT<unsigned int> width{600};
  MediaParamT<unsigned int> height{400};

 protected:
  void ForEachOwnParam(const ParamCallback& callback) override;
};

// A ring sector: radii from `innerRadius` to `outerRadius` at angles within half the spread
// either side of the direction (angles turn towards -y on screen).
class QXI_VGeom2D_Sector final : public QXI_VGeom2D_Figure {
 public:
  QXI_VGeom2D_Sector() { spread.Set(360); }

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VGeom2D_Sector"; }
  std::unique_ptr<QXI_VGeom2D> Clone() const override { return std::make_unique<QXI_VGeom2D_Sector>(*this); }

  // Draws the angle, then, unless the outer radius is 0, the radius (uniform over the area).
  bool RandomPoint(D3DXVECTOR3& outPoint) const override;
  // u = 0 is the outer rim, v = 0 the counter-clockwise edge.
  bool PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3* outDirection) const override;
  // Away from the centre; towards it for points nearer the inner rim of a ring. (1, 0, 0)
  // at the centre itself.
  D3DXVECTOR3 NormalAt(const D3DXVECTOR3& point) const override;
  bool Accept(ShapeVisitor& visitor) override { return visitor.VisitSector(*this); }

  MediaParamT<unsigned int> outerRadius{400};
  MediaParamT<unsigned int> innerRadius{0};
  QXI_SmartAngle direction;
  QXI_Angle spread;

 protected:
  void ForEachOwnParam(const ParamCallback& callback) override;

 private:
  D3DXVECTOR3 PointAtPolar(float radius, float angle) const;
};

// A ball of the radius around the centre: its random points leave the plane.
class QXI_VGeom2D_Sphere final : public QXI_VGeom2D_Figure {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VGeom2D_Sphere"; }
  std::unique_ptr<QXI_VGeom2D> Clone() const override { return std::make_unique<QXI_VGeom2D_Sphere>(*this); }

  // Draws the distance, then the direction.
  bool RandomPoint(D3DXVECTOR3& outPoint) const override;
  // Has no parameter space: answers true and writes nothing.
  bool PointAt(float, float, D3DXVECTOR3&, D3DXVECTOR3*) const override { return true; }
  // A direction in the plane (first draw) turned about y by up to half a turn (second).
  D3DXVECTOR3 RandomDirection() const override;
  // Away from the centre; (1, 0, 0) at the centre itself.
  D3DXVECTOR3 NormalAt(const D3DXVECTOR3& point) const override;
  bool Accept(ShapeVisitor& visitor) override { return visitor.VisitSphere(*this); }

  MediaParamT<unsigned int> radius{200};
};
