#pragma once
#include <d3dx9math.h>

#include "core/params/controls.h"

// An angle in degrees that keeps, for every value, its radians, the rotation about z by
// minus the angle, that rotation's transpose and the unit x vector it turns.
class QXI_SmartAngle : public MediaParamT<unsigned int> {
 public:
  explicit QXI_SmartAngle(unsigned int degrees = 0);
  // Copies the degrees; the copy keeps its own derived values.
  QXI_SmartAngle(const QXI_SmartAngle& other);
  QXI_SmartAngle& operator=(const QXI_SmartAngle&) = delete;

  float Radians() const { return radians_; }
  const D3DXMATRIX& Rotation() const { return rotation_; }
  const D3DXMATRIX& Transposed() const { return transposed_; }
  const D3DXVECTOR4& UnitX() const { return unitX_; }

 private:
  void Recompute();

  float radians_;
  D3DXMATRIX rotation_;
  D3DXMATRIX transposed_;
  D3DXVECTOR4 unitX_;
  SmartCalbackCtrl<QXI_SmartAngle> control_;
};

// A direction in degrees with its rotation about z by plus the angle and the unit x and y
// vectors that rotation turns.
class MediaDirection : public MediaParamT<unsigned int> {
 public:
  MediaDirection();
  MediaDirection(const MediaDirection& other);
  MediaDirection& operator=(const MediaDirection&) = delete;

  // Recomputes from the degrees. Runs on every change; readers that store the degrees
  // straight into the value call it themselves.
  void Update();

  const D3DXVECTOR4& UnitX() const { return unitX_; }
  const D3DXVECTOR4& UnitY() const { return unitY_; }
  const D3DXMATRIX& Rotation() const { return rotation_; }

 private:
  D3DXVECTOR4 unitX_;
  D3DXVECTOR4 unitY_;
  D3DXMATRIX rotation_;
  SmartCalbackCtrl<MediaDirection> control_;
};

// A direction and a spread on either side of it, both in degrees.
class MediaSector : public MediaDirection {
 public:
  // A unit vector at 360 - (direction + r) degrees, r uniform in [-spread, spread] (one
  // rand() draw).
  void RandomDirection(D3DXVECTOR3* out) const;

  MediaParamT<unsigned int> spread;
};
