/*
 * Rectangles, sectors and spheres around a shared centre point. Each one saves a named block of
 * its own parameters followed by the shared figure block (centre, then the base block), and loads
 * them back in that order; the version passed to Load is not read. Geometry queries work on a
 * point's offset from the centre: points from (u, v), random points, containment, casts to the
 * edge and outward normals.
 */
#include "geometry/shapes/area_shapes.h"

#include <cmath>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "geometry/paths/control_points.h"
#include "geometry/paths/curve_sample.h"

// ---------------------------------------------------------------------------------------
// Figure base

void QXI_VGeom2D_Figure::Load(DS_IOF_Archive& archive, int) {
  // Reads in the same order that SaveFigureBlock writes after its head.
  ReadSmartPoint(archive, centre);
  LoadBaseBlock(archive);
}

void QXI_VGeom2D_Figure::SaveFigureBlock(DS_IOF_Archive& archive) const {
  archive.WriteBlockHead(L"QXI_VGeom2D_Figure", 1);
  WriteSmartPoint(archive, centre);
  SaveBaseBlock(archive);
}

// ---------------------------------------------------------------------------------------
// Rectangle

bool QXI_VGeom2D_Rect::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGeom2D_Rect", 1);
  // Must match Load: width, then height, then the figure block.
  SaveParam(archive, width);
  SaveParam(archive, height);
  SaveFigureBlock(archive);
  return true;
}

void QXI_VGeom2D_Rect::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, width);
  LoadParam(archive, height);
  LoadFigureBlock(archive);
}

bool QXI_VGeom2D_Rect::PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3*) const {
  const float w = static_cast<float>(width.Value());
  const float h = static_cast<float>(height.Value());
  // u and v run 0..1 across the rectangle. With width 100, u = 0 lies 50 left of the centre and u
  // = 0.5 lies on it.
  outPoint = centre.Value() + D3DXVECTOR3(w * (u - 0.5f), h * (v - 0.5f), 0);
  return true;
}

bool QXI_VGeom2D_Rect::Contains(const D3DXVECTOR3& point) const {
  const D3DXVECTOR3 d = FromCentre(point);
  // Doubling the offset lets it be compared against the full sizes; points on an edge count as
  // inside.
  return std::fabs(2 * d.x) <= static_cast<float>(width.Value()) &&
         std::fabs(2 * d.y) <= static_cast<float>(height.Value());
}

bool QXI_VGeom2D_Rect::CastToEdge(const D3DXVECTOR3& point, const D3DXVECTOR3& direction,
                                  D3DXVECTOR3& outHit) const {
  if (!Contains(point)) return false;
  const float w = static_cast<float>(width.Value());
  const float h = static_cast<float>(height.Value());
  const D3DXVECTOR3 d = FromCentre(point);
  // Relative to the top-left corner.
  const D3DXVECTOR3 l(d.x + w / 2, d.y + h / 2, d.z);
  D3DXVECTOR3 hit = l;
  if (direction.x != 0) {
    const float ex = direction.x > 0 ? w : 0;
    const float y = (ex - l.x) * direction.y / direction.x + l.y;
    if (y >= 0 && y <= h) hit = D3DXVECTOR3(ex, y, 0);
  }
  // This test runs after the vertical edges, so a horizontal hit wins, and at a corner both give
  // the same point. With w = h = 10, a point at the centre (l = 5, 5) and direction (1, 0) hits
  // (10, 5). A zero direction leaves the point itself.
  if (direction.y != 0) {
    const float ey = direction.y > 0 ? h : 0;
    const float x = (ey - l.y) * direction.x / direction.y + l.x;
    if (x >= 0 && x <= w) hit = D3DXVECTOR3(x, ey, 0);
  }
  const D3DXVECTOR3& c = centre.Value();
  // Converts from corner-relative back to world coordinates; the hit's depth is the centre's.
  outHit = hit + D3DXVECTOR3(c.x - w / 2, c.y - h / 2, c.z);
  return true;
}

D3DXVECTOR3 QXI_VGeom2D_Rect::NormalAt(const D3DXVECTOR3& point) const {
  const float halfW = static_cast<float>(width.Value()) / 2;
  const float halfH = static_cast<float>(height.Value()) / 2;
  const D3DXVECTOR3 d = FromCentre(point);
  const float ex = std::fmin(halfW - d.x, d.x + halfW);
  const float ey = std::fmin(halfH - d.y, d.y + halfH);
  // ex and ey are the distances to the nearest vertical and horizontal edges. The nearer edge
  // picks the normal, and a tie goes to (0, ±1).
  if (ey <= ex) return D3DXVECTOR3(0, std::copysign(1.0f, d.y), 0);
  return D3DXVECTOR3(std::copysign(1.0f, d.x), 0, 0);
}

void QXI_VGeom2D_Rect::ForEachOwnParam(const ParamCallback& callback) {
  callback(centre);
  callback(width);
  callback(height);
}

// ---------------------------------------------------------------------------------------
// Sector

bool QXI_VGeom2D_Sector::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGeom2D_Sector", 1);
  SaveParam(archive, outerRadius);
  SaveParam(archive, innerRadius);
  SaveParam(archive, direction);
  SaveParam(archive, spread);
  SaveFigureBlock(archive);
  return true;
}

void QXI_VGeom2D_Sector::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, outerRadius);
  LoadParam(archive, innerRadius);
  LoadParam(archive, direction);
  LoadParam(archive, spread);
  LoadFigureBlock(archive);
}

D3DXVECTOR3 QXI_VGeom2D_Sector::PointAtPolar(float radius, float angle) const {
  // y is negated, so on a screen with y pointing down the angle turns counter-clockwise.
  return centre.Value() + D3DXVECTOR3(std::cos(angle) * radius, -std::sin(angle) * radius, 0);
}

bool QXI_VGeom2D_Sector::RandomPoint(D3DXVECTOR3& outPoint) const {
  const float w = spread.ScaledValue();
  // The angle is uniform across the spread and centred on the direction.
  const float angle = direction.Radians() + w / 2 - w * Random01();
  const float ro = static_cast<float>(outerRadius.Value());
  float radius = 0;
  // A zero outer radius puts every point at the centre and avoids dividing by it.
  if (ro != 0) {
    const float k = static_cast<float>(innerRadius.Value()) / ro;
    // Drawing the squared radius uniformly between the inner and outer radii spreads points evenly
    // over the ring's area. With radii 10 and 5, k = 0.5, and draws of 0 and 1 give radii 5 and
    // 10.
    radius = ro * std::sqrt(Random01() * (1 - k * k) + k * k);
  }
  outPoint = PointAtPolar(radius, angle);
  return true;
}

bool QXI_VGeom2D_Sector::PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3*) const {
  const float ro = static_cast<float>(outerRadius.Value());
  const float ri = static_cast<float>(innerRadius.Value());
  const float w = spread.ScaledValue();
  // u = 0 is the outer rim and u = 1 the inner one. v = 0 is at direction + spread/2 and v = 1 at
  // the other side.
  outPoint = PointAtPolar(ro + (ri - ro) * u, direction.Radians() + w / 2 - w * v);
  return true;
}

D3DXVECTOR3 QXI_VGeom2D_Sector::NormalAt(const D3DXVECTOR3& point) const {
  const D3DXVECTOR3 d = FromCentre(point);
  const float ro = static_cast<float>(outerRadius.Value());
  const float ri = static_cast<float>(innerRadius.Value());
  const D3DXVECTOR3 n = NormaliseOrUnitX(d);
  // Points in the inner half of a ring get a normal facing the centre. A full disc, or a ring
  // whose radii are equal, always faces out.
  const bool nearInnerRim = ri != 0 && ro != ri && VectorLength(d) <= (ro + ri) * 0.5f;
  return nearInnerRim && !IsZero(d) ? -n : n;
}

void QXI_VGeom2D_Sector::ForEachOwnParam(const ParamCallback& callback) {
  callback(centre);
  callback(outerRadius);
  callback(innerRadius);
}

// ---------------------------------------------------------------------------------------
// Sphere

bool QXI_VGeom2D_Sphere::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGeom2D_Sphere", 1);
  SaveParam(archive, radius);
  SaveFigureBlock(archive);
  return true;
}

void QXI_VGeom2D_Sphere::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, radius);
  LoadFigureBlock(archive);
}

bool QXI_VGeom2D_Sphere::RandomPoint(D3DXVECTOR3& outPoint) const {
  // The distance is uniform along the radius, so points gather towards the centre.
  const float distance = static_cast<float>(radius.Value()) * Random01();
  outPoint = centre.Value() + RandomDirection() * distance;
  return true;
}

D3DXVECTOR3 QXI_VGeom2D_Sphere::RandomDirection() const {
  const float alpha = Random01() * kTwoPi;
  const float beta = Random01() * kPi;
  D3DXMATRIX turn;
  // A unit vector at angle alpha in the xy plane is turned about y by beta, up to pi; the turn
  // keeps its unit length.
  D3DXMatrixRotationY(&turn, beta);
  const D3DXVECTOR3 flat(std::cos(alpha), -std::sin(alpha), 0);
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &flat, &turn);
  return out;
}

D3DXVECTOR3 QXI_VGeom2D_Sphere::NormalAt(const D3DXVECTOR3& point) const {
  return NormaliseOrUnitX(FromCentre(point));
}
