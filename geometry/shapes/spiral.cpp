/*
 * Streams the spiral and its arm parameters, and maps (u, v) to polar coordinates about the
 * centre. u scales the radius, v picks the arm and the place across it, and twist adds angle in
 * proportion to distance. The normal is built from the offset to the centre, with depth dropped.
 */
#include "geometry/shapes/spiral.h"

#include <cmath>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "geometry/paths/curve_sample.h"

void SpiralParams::Load(DS_IOF_Archive& archive) {
  int version = 0;
  // Read so that the stream stays aligned; its value is not used.
  archive->ReadInt(version);
  LoadParam(archive, rotation);
  LoadParam(archive, armWidth);
  LoadParam(archive, armCount);
  LoadParam(archive, turnSense);
  LoadParam(archive, twist);
}

void SpiralParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(1);
  SaveParam(archive, rotation);
  SaveParam(archive, armWidth);
  SaveParam(archive, armCount);
  archive->WriteInt(turnSense.Value());
  SaveParam(archive, twist);
}

bool QXI_VGeom2D_Spiral::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGeom2D_Spiral", 1);
  SaveParam(archive, radius);
  arms.Save(archive);
  SaveFigureBlock(archive);
  return true;
}

void QXI_VGeom2D_Spiral::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, radius);
  arms.Load(archive);
  LoadFigureBlock(archive);
}

bool QXI_VGeom2D_Spiral::RandomPoint(D3DXVECTOR3& outPoint) const {
  const float u = std::sqrt(Random01());
  const float v = Random01();
  return PointAt(u, v, outPoint, nullptr);
}

bool QXI_VGeom2D_Spiral::PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3*) const {
  const float rho = static_cast<float>(radius.Value()) * u;
  const float n = static_cast<float>(arms.armCount.Value());
  // Whole and fractional parts in floating point: a huge count must not overflow an int.
  const float x = n * n * v;
  const float k = std::floor(x);
  const float f = x - k;
  // With N = 3 and v = 0.5, x = 4.5, so k = 4 and f = 0.5. The arm start 8π/3 is the same angle as
  // arm 1's start, because a k beyond N wraps around the circle.
  const float armStart = n != 0 ? k * kTwoPi / n : 0.0f;
  const float angle = armStart + arms.rotation.Radians() + f * arms.armWidth.ScaledValue() +
                      arms.TurnSign() * rho * kTwoPi * arms.twist.ScaledValue();
  // The sine is negated so that angles turn towards -y. z keeps the centre's depth.
  outPoint = centre.Value() + D3DXVECTOR3(std::cos(angle) * rho, -std::sin(angle) * rho, 0);
  return true;
}

D3DXVECTOR3 QXI_VGeom2D_Spiral::NormalAt(const D3DXVECTOR3& point) const {
  const D3DXVECTOR3 d = FromCentre(point);
  const float length = VectorLength(d);
  if (length == 0) return D3DXVECTOR3(1, 0, 0);
  const float s = arms.TurnSign();
  const float t = arms.twist.ScaledValue();
  if (t == 0) return -s * NormaliseOrUnitX(D3DXVECTOR3(d.x, d.y, 0));
  const float c = -1.0f / (s * kTwoPi * t);
  return NormaliseOrUnitX(D3DXVECTOR3(-d.y + c * d.x / length, d.x + c * d.y / length, 0));
}

void QXI_VGeom2D_Spiral::ForEachOwnParam(const ParamCallback& callback) {
  // Only these two are bound; changes to the arm parameters reach no callback.
  callback(centre);
  callback(radius);
}
