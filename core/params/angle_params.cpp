/*
 * Derived values for angle parameters. Each class binds a callback control to itself and computes
 * directly once at construction, so its rotation and unit vectors follow the stored degrees.
 * MediaSector draws a random direction around its degrees.
 */
#include "core/params/angle_params.h"

#include "core/math/scalar.h"

namespace {

// Single precision, multiply then divide, as the stored angles are converted.
float DegreesToRadians(float degrees) { return degrees * kPi / 180.0f; }

const D3DXVECTOR4 kUnitX(1.0f, 0.0f, 0.0f, 0.0f);
const D3DXVECTOR4 kUnitY(0.0f, 1.0f, 0.0f, 0.0f);

}  // namespace

QXI_SmartAngle::QXI_SmartAngle(unsigned int degrees)
    : MediaParamT<unsigned int>(degrees), control_(&QXI_SmartAngle::Recompute) {
  control_.Attach(this, this);
  // Fills the derived fields for the initial degrees, which no change notice has reported.
  Recompute();
}

QXI_SmartAngle::QXI_SmartAngle(const QXI_SmartAngle& other) : QXI_SmartAngle(other.Value()) {}

void QXI_SmartAngle::Recompute() {
  radians_ = DegreesToRadians(static_cast<float>(Value()));
  D3DXMatrixRotationZ(&rotation_, -radians_);
  D3DXMatrixTranspose(&transposed_, &rotation_);
  // kUnitX has w 0, so the translation row plays no part; unitX_ is (cos r, -sin r, 0, 0).
  D3DXVec4Transform(&unitX_, &kUnitX, &rotation_);
}

MediaDirection::MediaDirection() : control_(&MediaDirection::Update) {
  control_.Attach(this, this);
  Update();
}

MediaDirection::MediaDirection(const MediaDirection& other)
    : MediaParamT<unsigned int>(other), control_(&MediaDirection::Update) {
  control_.Attach(this, this);
  Update();
}

void MediaDirection::Update() {
  D3DXMatrixRotationZ(&rotation_, DegreesToRadians(static_cast<float>(Value())));
  D3DXVec4Transform(&unitX_, &kUnitX, &rotation_);
  D3DXVec4Transform(&unitY_, &kUnitY, &rotation_);
}

void MediaSector::RandomDirection(D3DXVECTOR3* out) const {
  const float s = static_cast<float>(spread.Value());
  const float offset = RandomInRange(-s, s);
  // Example: direction 90, spread 10 and a draw of 0.5 give offset 0 and 270 degrees, which turns
  // (1, 0, 0) to about (0, -1, 0).
  const float degrees = 360.0f - (static_cast<float>(Value()) + offset);
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, DegreesToRadians(degrees));
  const D3DXVECTOR3 start(1.0f, 0.0f, 0.0f);
  D3DXVec3TransformCoord(out, &start, &turn);
}
