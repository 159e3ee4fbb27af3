/*
 * Implements emit figures for particle placement: a rectangle, a ring sector and a band along a
 * B-spline. Each figure yields a random point and an emit point with a direction. The rectangle
 * and sector also give cells on a rows × columns grid. Every figure saves its own fields under its
 * own block head, then the shared QXI_VFigure block holding the offset, and loads in the same
 * order. Positions are added to the caller's vector, so the caller's value is the origin the
 * figure is placed about.
 */
#include "geometry/figures/vfigure.h"

#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "geometry/paths/curve_sample.h"

namespace {

void ReadStoredUInt(DS_IOF_Archive& archive, MediaParamTB<unsigned int>& param) {
  archive->ReadUInt(param.Value());
}

// Rotates about Y, lifting a point in the XY plane out into depth.
D3DXVECTOR3 TurnAboutY(const D3DXVECTOR3& v, float radians) {
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, radians);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &turn);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Base

std::unique_ptr<QXI_VFigure> QXI_VFigure::CreateByName(const std::string& name) {
  return CreateFamilyByName<QXI_VFigure>(WidenName(name));
}

void QXI_VFigure::Load(DS_IOF_Archive& archive, int) {
  D3DXVECTOR3& o = offset.Value();
  archive->ReadFloat(o.x);
  archive->ReadFloat(o.y);
  archive->ReadFloat(o.z);
}

void QXI_VFigure::SaveFigureBlock(DS_IOF_Archive& archive) const {
  archive.WriteBlockHead(L"QXI_VFigure", 1);
  const D3DXVECTOR3& o = offset.Value();
  archive->WriteFloat(o.x);
  archive->WriteFloat(o.y);
  archive->WriteFloat(o.z);
}

// ---------------------------------------------------------------------------------------
// Rectangle

bool QXI_VFigure_Rect::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VFigure_Rect", 1);
  archive->WriteUInt(width.Value());
  archive->WriteUInt(height.Value());
  SaveFigureBlock(archive);
  return true;
}

void QXI_VFigure_Rect::Load(DS_IOF_Archive& archive, int) {
  ReadStoredUInt(archive, width);
  ReadStoredUInt(archive, height);
  LoadFigureBlock(archive);
}

// The point is uniform over a w × h box centred on the offset, so w = 100 moves x by -50 up to 50.
void QXI_VFigure_Rect::RandomPoint(D3DXVECTOR3& position) const {
  const float w = static_cast<float>(width.Value());
  const float h = static_cast<float>(height.Value());
  position += offset.Value();
  position.x += Random01() * w - w / 2;
  position.y += Random01() * h - h / 2;
}

void QXI_VFigure_Rect::EmitPoint(D3DXVECTOR3& position, D3DXVECTOR3& outDirection, bool randomYaw) const {
  D3DXVECTOR3 q(0, 0, 0);
  RandomPoint(q);
  // The direction points from the origin to the point. A point exactly at the origin gets a random
  // direction over the full circle instead.
  if (VectorLength(q) > 0) {
    outDirection = q / VectorLength(q);
  } else {
    RandomVectorInAngleRange(&outDirection, 1, 0, 360);
  }
  // One yaw turns both the point and its direction, so they stay aligned.
  if (randomYaw) {
    const float yaw = Random01() * kTwoPi;
    q = TurnAboutY(q, yaw);
    outDirection = TurnAboutY(outDirection, yaw);
  }
  position += q;
}

// Returns cell centres in row-major order. With w = 90 and 3 columns, index 5 is column 2, row 1,
// at x = o.x + 30, and columns 0 and 1 sit at -30 and 0.
D3DXVECTOR3 QXI_VFigure_Rect::GridPoint(int index, int rows, int columns) const {
  const D3DXVECTOR3& o = offset.Value();
  if (rows <= 0 || columns <= 0) return o;
  const float w = static_cast<float>(width.Value());
  const float h = static_cast<float>(height.Value());
  const float cw = w / static_cast<float>(columns);
  const float ch = h / static_cast<float>(rows);
  const float column = static_cast<float>(index % columns);
  const float row = static_cast<float>(index / columns);
  return D3DXVECTOR3(o.x + column * cw - (w - cw) / 2, o.y + row * ch - (h - ch) / 2, o.z);
}

// ---------------------------------------------------------------------------------------
// Sector

bool QXI_VFigure_Sector::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VFigure_Sector", 1);
  archive->WriteUInt(innerRadius.Value());
  archive->WriteUInt(outerRadius.Value());
  archive->WriteUInt(sector.Value());
  archive->WriteUInt(sector.spread.Value());
  SaveFigureBlock(archive);
  return true;
}

void QXI_VFigure_Sector::Load(DS_IOF_Archive& archive, int) {
  ReadStoredUInt(archive, innerRadius);
  ReadStoredUInt(archive, outerRadius);
  ReadStoredUInt(archive, sector);
  sector.Update();
  ReadStoredUInt(archive, sector.spread);
  LoadFigureBlock(archive);
}

float QXI_VFigure_Sector::DrawAngle() const {
  const float s = static_cast<float>(sector.spread.Value());
  // u is uniform in [-s, s), so the half-offset spans the spread. A direction of 90 with spread 20
  // gives angles from 260 to 280 degrees.
  const float u = Random01() * 2 * s - s;
  return (360 - static_cast<float>(sector.Value()) - u / 2) * kRadiansPerDegree;
}

void QXI_VFigure_Sector::EmitPoint(D3DXVECTOR3& position, D3DXVECTOR3& outDirection, bool randomYaw) const {
  const float b = static_cast<float>(outerRadius.Value());
  float radius = 0;
  // Taking the square root of a uniform draw over [k², 1] spreads points evenly by area across the
  // ring. Inner 50 and outer 100 give radii from 50 to 100, and an outer radius of 0 keeps the
  // radius at 0.
  if (b != 0) {
    const float k = static_cast<float>(innerRadius.Value()) / b;
    radius = b * std::sqrt(Random01() * (1 - k * k) + k * k);
  }
  const float angle = DrawAngle();
  D3DXVECTOR3 v(std::cos(angle), std::sin(angle), 0);
  // The yaw is a second, independent angle draw.
  if (randomYaw) v = TurnAboutY(v, DrawAngle());
  outDirection = v;
  position += offset.Value() + v * radius;
}

void QXI_VFigure_Sector::RandomPoint(D3DXVECTOR3& position) const {
  D3DXVECTOR3 scratch;
  // Reuses the emit logic without yaw and discards the direction.
  EmitPoint(position, scratch, false);
}

D3DXVECTOR3 QXI_VFigure_Sector::GridPoint(int index, int rows, int columns) const {
  const D3DXVECTOR3& o = offset.Value();
  if (rows <= 0 || columns <= 0) return o;
  const float a = static_cast<float>(innerRadius.Value());
  const float b = static_cast<float>(outerRadius.Value());
  const float s = static_cast<float>(sector.spread.Value());
  const float d = static_cast<float>(sector.Value());
  const float row = static_cast<float>(index / columns);
  const float column = static_cast<float>(index % columns);
  // Rows are centred bands counted from the outer edge inward. With radii 0 to 100 and 2 rows, row
  // 0 lies at 75 and row 1 at 25.
  const float radius = a + (b - a) / static_cast<float>(rows) * ((static_cast<float>(rows) - row) - 0.5f);
  // Column centres spread evenly around the direction. Spread 90 with 3 columns at direction 0
  // gives -30, 0 and 30 degrees.
  const float angle = (s / static_cast<float>(columns) * (column + 0.5f) + d - s / 2) * kRadiansPerDegree;
  // Negating the sine matches DrawAngle's 360-minus form, so both give (cos d, -sin d) for
  // direction d.
  return o + D3DXVECTOR3(std::cos(angle) * radius, -std::sin(angle) * radius, 0);
}

// ---------------------------------------------------------------------------------------
// B-spline band

bool QXI_VFigure_BSpline::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VFigure_BSpline", 1);
  path.Save(archive);
  SaveFigureBlock(archive);
  return true;
}

void QXI_VFigure_BSpline::Load(DS_IOF_Archive& archive, int) {
  path.Load(archive);
  LoadFigureBlock(archive);
}

void QXI_VFigure_BSpline::EmitPoint(D3DXVECTOR3& position, D3DXVECTOR3& outDirection, bool) const {
  // The distance along the path is uniform over its length, and the side offset is uniform in [-w,
  // w) across it.
  const float distance = Random01() * path.GetLength();
  const float w = static_cast<float>(halfWidth.Value());
  const float side = Random01() * 2 * w - w;
  D3DXVECTOR3 point, direction;
  path.PointAtDistance(distance, side, point, &direction);
  outDirection = NormaliseOrUnitX(direction);
  position += offset.Value() + point;
}

void QXI_VFigure_BSpline::RandomPoint(D3DXVECTOR3& position) const {
  // Reuses the emit logic and discards the direction.
  D3DXVECTOR3 scratch;
  EmitPoint(position, scratch, false);
}
