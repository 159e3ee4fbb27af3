/*
 * Base defaults: lookup by widened name, a random point from two draws, and a direction from one
 * draw whose angle turns towards -y.
 */
#include "geometry/shapes/vgeom2d.h"

#include <cmath>

#include "core/math/scalar.h"

std::unique_ptr<QXI_VGeom2D> QXI_VGeom2D::CreateByName(const std::string& name) {
  return CreateFamilyByName<QXI_VGeom2D>(WidenName(name));
}

bool QXI_VGeom2D::RandomPoint(D3DXVECTOR3& outPoint) const {
  const float a = Random01();
  const float b = Random01();
  return PointAt(b, a, outPoint, nullptr);
}

D3DXVECTOR3 QXI_VGeom2D::RandomDirection() const {
  const float angle = Random01() * kTwoPi;
  return D3DXVECTOR3(std::cos(angle), -std::sin(angle), 0);
}
