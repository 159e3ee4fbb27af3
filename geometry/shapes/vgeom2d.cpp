#include "geometry/shapes/vgeom2d.h"

#include <cmath>
#include <cstdlib>

std::unique_ptr<QXI_VGeom2D> QXI_VGeom2D::CreateByName(const std::string& name) {
  qxi_string tag;
  tag.reserve(name.size());
  for (const char c : name) tag.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return CreateFamilyByName<QXI_VGeom2D>(tag);
}

bool QXI_VGeom2D::RandomPoint(D3DXVECTOR3& outPoint) const {
  const float a = std::rand() / 32767.0f;
  const float b = std::rand() / 32767.0f;
  return PointAt(b, a, outPoint, nullptr);
}

D3DXVECTOR3 QXI_VGeom2D::RandomDirection() const {
  const float angle = std::rand() / 32767.0f * 6.2831855f;
  return D3DXVECTOR3(std::cos(angle), -std::sin(angle), 0);
}
