/*
 * Appearance steps: a colour from a list, the atlas cell, and rotation matrices from a spin or
 * orientation block. The owner blocks are read on each call.
 */
#include "particles_nodes/transforms/look_transforms.h"

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"

namespace {

// The low three bytes become x, y and z, each 0..255. For example, 0x00FF8000 gives (0, 128, 255).
D3DXVECTOR3 Channels(unsigned long c) {
  return D3DXVECTOR3(static_cast<float>(c & 0xFF), static_cast<float>((c >> 8) & 0xFF),
                     static_cast<float>((c >> 16) & 0xFF));
}

}  // namespace

bool PtclTr_Color::Apply(float, PtclSysParticle& p) {
  const float f = colours_->positionSource.Value() != 0 ? r_ : p.lifeFraction;
  const std::vector<unsigned long>& list = colours_->colours.Value();
  const float count = static_cast<float>(list.size());
  switch (colours_->mode.Value()) {
    case 2:
      // With 4 entries and f = 0.5, the index asked for is 2.
      p.colour = Channels(ColorAtIndex(list, count * f));
      break;
    case 1:
      if (list.size() >= 2) {
        const D3DXVECTOR3 c0 = Channels(list[0]);
        // A straight blend, for example a quarter of the way at f = 0.25.
        p.colour = c0 + (Channels(list[1]) - c0) * f;
        break;
      }
      // Fewer than two entries take the single-colour case.
      [[fallthrough]];
    default:
      p.colour = Channels(ColorAtIndex(list, 0));
  }
  return true;
}

bool PtclTr_TexAtlasAnimation::Apply(float dt, PtclSysParticle& p) {
  timer_ += dt;
  // A frame rate of 0 gives an infinite frame time, so the cell never advances.
  const float frameTime = 1 / frameRate_->ScaledValue();
  if (!(timer_ > frameTime)) return true;
  // Only one frame's time is removed, and any leftover carries into later calls.
  timer_ -= frameTime;
  float& column = p.cells[4];
  float& row = p.cells[6];
  column += 1;
  if (column < static_cast<float>(columns_)) return true;
  column = 0;
  row += 1;
  if (row < static_cast<float>(rows_)) return true;
  row = 0;
  return loop_->Value() == 1;
}

bool PtclTr_StandardSpin::Apply(float dt, PtclSysParticle& p) {
  const SpreadFloatParam& start = spin_->startAngle;
  // Degrees base + spread x r, negated and turned into radians. Base 30, spread 10 and r = -1 give
  // -20 degrees.
  float a = -(start.spread.ScaledValue() * r_ + start.base.ScaledValue()) * kPi / 180;
  const int mode = spin_->spinMode.Value();
  if (mode == 2) {
    const int direction = spin_->spinDirection.Value();
    // Direction 0 is +1, 1 is -1, and any other uses the particle's own sign.
    const float s = direction == 0 ? 1.0f : direction == 1 ? -1.0f : sign_;
    accumulated_ += spin_->spinSpeed.SpreadValue(r2_) * s * dt;
    a += accumulated_;
  }
  D3DXMATRIX m;
  D3DXMatrixRotationZ(&m, a);
  if (mode == 1) {
    D3DXMATRIX align;
    MatrixRotationZBetweenUnitDirections(&align, p.direction, D3DXVECTOR3(1, 0, 0));
    // With D3DX row vectors, the start angle applies first and the turn to the motion direction
    // second.
    m *= align;
  }
  // The parent's rotation comes last, so the child turns with its parent.
  if (p.parent) m *= p.parent->rotation;
  p.rotation = m;
  return true;
}

bool PtclTr_Orientation::Apply(float dt, PtclSysParticle& p) {
  if (orientation_->spinSpeed.Value() != 0) {
    const float sign = SwitchSign(orientation_->reverse.Value());
    angle_ += sign * dt * orientation_->spinSpeed.ScaledValue();
  } else {
    // A zero spin speed resets the accumulated angle, not just stops it.
    angle_ = 0;
  }
  D3DXMatrixRotationZ(&p.rotation, angle_ - orientation_->baseAngle.Radians());
  return true;
}
