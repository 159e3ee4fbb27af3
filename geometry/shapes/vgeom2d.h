#pragma once
#include <d3dx9math.h>

#include <functional>
#include <memory>
#include <string>

#include "core/params/param_bindings.h"
#include "core/registry/registry.h"

class QXI_VGeom2D_Spiral;
class QXI_VGeom2D_Sphere;
class QXI_VGeom2D_Sector;
class QXI_VGeom2D_Rect;
class QXI_VGeom2D_Stripe;
class QXI_VGeom2D_CubicSpline;
class QXI_VGeom2D_Polyline;
class QXI_VGeom2D_BSpline;

// Double dispatch over the concrete shapes, for the editing side; the player never visits.
// A line segment is visited as the polyline it is.
class ShapeVisitor {
 public:
  virtual bool VisitSpiral(QXI_VGeom2D_Spiral&) { return false; }
  virtual bool VisitSphere(QXI_VGeom2D_Sphere&) { return false; }
  virtual bool VisitSector(QXI_VGeom2D_Sector&) { return false; }
  virtual bool VisitRect(QXI_VGeom2D_Rect&) { return false; }
  virtual bool VisitStripe(QXI_VGeom2D_Stripe&) { return false; }
  virtual bool VisitCubicSpline(QXI_VGeom2D_CubicSpline&) { return false; }
  virtual bool VisitPolyline(QXI_VGeom2D_Polyline&) { return false; }
  virtual bool VisitBSpline(QXI_VGeom2D_BSpline&) { return false; }

 protected:
  ~ShapeVisitor() = default;
};

// A two-dimensional shape in scene space (x right, y down) that emitters, physics and
// motion laws sample points, directions and normals from. Operations a shape does not
// support answer false and leave their outputs alone.
//
// Sampling is const and allocates nothing, so a shape can be sampled every frame.
class QXI_VGeom2D : public DS_IOF_Item {
 public:
  static ClassRegistry<IOF_Virtual_ReaderII<QXI_VGeom2D>>& ReaderRegistry() {
    return FamilyRegistry<QXI_VGeom2D>();
  }
  // Null for a tag with no shape class (the stream then ends).
  static std::unique_ptr<QXI_VGeom2D> ReadByClassName(DS_IOF_Archive& archive) {
    return ReadFamilyByClassName<QXI_VGeom2D>(archive);
  }
  // A blank shape of the class registered under `name` (ASCII, widened), or null. Type
  // names are not always tags: the spiral's type name finds nothing.
  static std::unique_ptr<QXI_VGeom2D> CreateByName(const std::string& name);

  virtual const char* GetTypeName() const = 0;
  // A shape of the same class with the same parameters, owned by the caller.
  virtual std::unique_ptr<QXI_VGeom2D> Clone() const = 0;

  virtual bool SetLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) { return false; }
  virtual bool GetBounds(D3DXVECTOR3& outMin, D3DXVECTOR3& outMax) const { return false; }
  // Draws a, then b (rand() / 32767 each) and answers PointAt(b, a).
  virtual bool RandomPoint(D3DXVECTOR3& outPoint) const;
  // The point at (u, v) of the shape's parameter space; `outDirection` may be null.
  virtual bool PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3* outDirection) const = 0;
  virtual bool Contains(const D3DXVECTOR3& point) const { return false; }
  // Where a ray from `point` along `direction` leaves the shape.
  virtual bool CastToEdge(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, D3DXVECTOR3& outHit) const {
    return false;
  }
  // A unit direction in the plane at a uniform angle (one draw).
  virtual D3DXVECTOR3 RandomDirection() const;
  virtual D3DXVECTOR3 GetCentre() const = 0;
  // The normal at or near `point`; always a unit vector, never NaN.
  virtual D3DXVECTOR3 NormalAt(const D3DXVECTOR3& point) const = 0;
  virtual bool Accept(ShapeVisitor& visitor) { return false; }

  // Binds `method` of `owner` to every parameter of the shape's own, so the owner hears
  // of each change.
  template <class T>
  void AttachCallbacks(ParamBindings<T>& bindings, void (T::*method)()) {
    ForEachOwnParam([&](MediaParam& param) { bindings.Bind(method, &param); });
  }

  // The base block has no fields.
  void Load(DS_IOF_Archive&, int) {}

 protected:
  using ParamCallback = std::function<void(MediaParam&)>;
  // The parameters AttachCallbacks binds; none unless a class says otherwise.
  virtual void ForEachOwnParam(const ParamCallback& callback) {}

  static void SaveBaseBlock(DS_IOF_Archive& archive) { archive.WriteBlockHead(L"QXI_VGeom2D", 1); }
  // Reads the parent block of a class whose parent is the base.
  void LoadBaseBlock(DS_IOF_Archive& archive) { QXI_VGeom2D::Load(archive, archive.ReadParentVersion()); }
};
