/*
 * Frame controllers for 3D objects, all working in degrees. AC_Butterfly flies a butterfly:
 * EasedValue moves its heading, bank, climb and speed towards targets; it flaps, keeps itself in
 * view and every quarter time unit makes a random decision. It writes the matrix and visibility
 * that its two AC_ButterflyWing controllers apply to their frames. AC_Static places and scales a
 * clock at its hand rectangle and keeps that rectangle a square of the clock's size; AC_ClockArrow
 * turns a hand by the local time.
 */
#include "objects/three_d/frame_animations.h"

#include <cmath>
#include <cstdlib>

#include "core/math/scalar.h"
#include "objects/three_d/clock.h"
#include "objects/three_d/local_clock.h"
#include "objects/three_d/obj_3d_ctrl.h"

namespace {

D3DXMATRIX RotationX(float degrees) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationX(&m, degrees * kRadiansPerDegree);
}
D3DXMATRIX RotationY(float degrees) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationY(&m, degrees * kRadiansPerDegree);
}
D3DXMATRIX RotationZ(float degrees) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationZ(&m, degrees * kRadiansPerDegree);
}
D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  return *D3DXMatrixTranslation(&m, x, y, z);
}
D3DXMATRIX Scaling(float s) {
  D3DXMATRIX m;
  return *D3DXMatrixScaling(&m, s, s, s);
}

}  // namespace

// ---- AC_ButterflyWing --------------------------------------------------------------------

void AC_ButterflyWing::Apply(DS_Frame& frame) {
  frame.world = frame.local * wingMatrix;
  // The wings show whatever the butterfly last wrote into them.
  frame.visible = wingVisible;
}

// ---- EasedValue --------------------------------------------------------------------------

void EasedValue::Aim(float newTarget) {
  target = newTarget;
  // Only the sign of the rate changes: with rate 50, value 10 and target 0 the rate becomes -50.
  // An equal target gives a negative rate, which Ease ignores.
  rate = target > value ? std::fabs(rate) : -std::fabs(rate);
}

void EasedValue::Ease(float dt) {
  if (value == target) return;
  value += dt * rate;
  // An overshoot is clamped: value 20, rate 50, target 21 and dt 0.1 give 25, which is set to 21.
  // After that the equality check stops all easing.
  if ((rate > 0 && value > target) || (rate < 0 && value < target)) value = target;
}

// ---- AC_Butterfly ------------------------------------------------------------------------

AC_Butterfly::AC_Butterfly(DS_3D_Obj_Ctrl* owner)
    : owner(owner),
      leftWing(new AC_ButterflyWing),
      rightWing(new AC_ButterflyWing),
      position(owner->RandomPointInView()),
      tilt(RotationX(10)) {
  // The heading starts at rest at a random angle.
  heading.value = heading.target = RandomInRange(0, 360);
  // The mirror flips x, and it turns the left wing's rotation into the right wing's.
  D3DXMatrixScaling(&mirror, -1, 1, 1);
  bindings_.BindValue(&AC_Butterfly::SetSize, &owner->size);
}

void AC_Butterfly::SetSize(unsigned int) {
  // A size of 100 gives a scale of 1. The value is read from the owner, not from the argument.
  D3DXMatrixScaling(&sizeScale, owner->size.Value() / 100.0f, owner->size.Value() / 100.0f,
                    owner->size.Value() / 100.0f);
}

void AC_Butterfly::Apply(DS_Frame& frame) {
  const float dt = owner->frameStep;
  const D3DXMATRIX turn = RotationY(heading.value);
  D3DXMATRIX m = turn * frame.local;

  // Banking into turns.
  if (heading.value - heading.target < -5) bank.Aim(25);
  if (heading.value - heading.target > 5) bank.Aim(-25);
  // A slow butterfly pitches up.
  if (speed.value < 100) m = RotationX((1 - speed.value / 100) * 15) * m;
  m = tilt * m;
  m = RotationZ(bank.value) * m;
  // Once the bank is reached it is aimed back at level.
  if (bank.value == bank.target) bank.Aim(0);

  flap += dt * 7 * flapSpeed;
  // The flap goes down fast at -160 once it passes flapMax, and back up at 100 once it falls below
  // flapMin.
  if (flap > flapMax) flapSpeed = -160;
  if (flap < flapMin) flapSpeed = 100;
  // The body bobs with the wings.
  m = Translation(0, flap * -3 / 45, 0) * m;
  const D3DXMATRIX wing = RotationZ(flap);
  leftWing->wingMatrix = wing;
  rightWing->wingMatrix = wing * mirror;
  // Only one wing frame is shown at a time: the left one for a positive flap, the right one for a
  // negative flap.
  leftWing->wingVisible = flap > 0;
  rightWing->wingVisible = flap < 0;

  const D3DXVECTOR3 forward(speed.value, 0, 0);
  D3DXVECTOR3 v;
  // Speed is turned by the heading, but only its x part moves the butterfly. Climb alone sets the
  // y motion, and z is held at 0.
  D3DXVec3TransformCoord(&v, &forward, &turn);
  position.x += v.x * dt;
  position.y += climb.value * dt;
  position.z = 0;
  m = m * Translation(position.x, position.y, position.z);

  // Easing comes after the move, so this frame moves with the values from the last step.
  for (EasedValue* eased : {&climb, &bank, &heading, &speed}) eased->Ease(dt);
  KeepInView();
  if (glideState != wantedGlide) ChangeGlide();
  // New decisions wait until any change of glide is done.
  if (glideState == wantedGlide && owner->frameTime - lastDecision > 0.25f) Decide();
  frame.world = sizeScale * m;
}

void AC_Butterfly::KeepInView() {
  const ViewEdges view = owner->Edges();
  if (position.y < view.top) {
    wantedGlide = 1;
    climb.Aim(100);
  } else if (position.y > view.bottom) {
    wantedGlide = 0;
    climb.Aim(-190);
  }
  const bool left = position.x<view.left, right = position.x> view.right;
  if (!left && !right) return;
  // Outside the sides the butterfly turns fast, to heading 0 from the left or -180 from the right,
  // and speeds up to 300.
  heading.rate = 350;
  heading.Aim(left ? 0 : -180);
  speed.Aim(300);
}

void AC_Butterfly::ChangeGlide() {
  if (wantedGlide == 1) {
    // With flapMax at 0 the wings stop rising. Gliding starts only once the flap is below half of
    // flapMin, and then the downward rate shrinks a hundredfold, so -160 becomes -1.6.
    flapMax = 0;
    if (flap < flapMin / 2) {
      glideState = 1;
      // A slow sink of the wings.
      flapSpeed = -std::fabs(flapSpeed) / 100;
    }
    return;
  }
  flapMax = -flapMin;
  glideState = 0;
  // A slow butterfly flaps up at 160. Otherwise the rate is drawn between -160 and speed / 3 - 50,
  // so a speed of 300 allows up to 50.
  flapSpeed = speed.value <= 20 ? 160 : RandomInRange(-160, speed.value / 3 - 50);
}

void AC_Butterfly::Decide() {
  // Cases 3 and 4 both fall to the default, so a turn is tried two times in five.
  switch (std::rand() % 5) {
    case 0:
      wantedGlide = 0;
      climb.Aim(RandomInRange(-190, 0));
      break;
    case 1:
      wantedGlide = 1;
      climb.Aim(RandomInRange(100, 150));
      break;
    case 2:
      wantedGlide = 0;
      speed.Aim(RandomInRange(-25, 300));
      break;
    default:
      // A turn starts only while flapping and once any earlier turn has ended. It aims at an
      // absolute heading near 180 or near 0, give or take 25 degrees.
      if (glideState == 0 && heading.value == heading.target) {
        const bool even = (std::rand() & 1) == 0;
        heading.rate = RandomInRange(50, 350);
        heading.Aim(even ? RandomInRange(155, 205) : RandomInRange(-25, 25));
      }
      break;
  }
  // The time is taken even when the default case did nothing, so the next try is another 0.25
  // away.
  lastDecision = owner->frameTime;
}

// ---- AC_Static ---------------------------------------------------------------------------

AC_Static::AC_Static(DS_ClockConstructor* owner) : owner(owner) {
  const MediaRectangle& rect = owner->handRect;
  placeMatrix =
      Translation(static_cast<float>(rect.centreX.Value()), static_cast<float>(rect.centreY.Value()), 0);
  // The size in pixels undoes the 0.01 scale that CreateInstance puts on the root.
  scaleMatrix = Scaling(static_cast<float>(owner->size.Value()));
  bindings_.BindValue(&AC_Static::SetSize, &owner->size);
  bindings_.Bind(&AC_Static::OnCentreChanged, &owner->handRect.centreX);
  bindings_.Bind(&AC_Static::OnCentreChanged, &owner->handRect.centreY);
}

// The size scale applies first, then the frame's own matrix, then the move to the centre.
void AC_Static::Apply(DS_Frame& frame) { frame.world = scaleMatrix * frame.local * placeMatrix; }

void AC_Static::SetSize(unsigned int size) {
  scaleMatrix = Scaling(static_cast<float>(size));
  // A new size also changes the hand rectangle, so drawing and hit tests agree.
  PlaceRect(size);
}

void AC_Static::OnCentreChanged() {
  PlaceRect(owner->size.Value());
  const MediaRectangle& rect = owner->handRect;
  placeMatrix =
      Translation(static_cast<float>(rect.centreX.Value()), static_cast<float>(rect.centreY.Value()), 0);
}

void AC_Static::PlaceRect(unsigned int size) {
  MediaRectangle& rect = owner->handRect;
  // Size 400 at centre (960, 540) gives left 760, right 1160, top 340 and bottom 740. An odd size
  // such as 401 halves to 200.
  const int half = static_cast<int>(size / 2);
  const int cx = rect.centreX.Value(), cy = rect.centreY.Value();
  rect.left.Set(cx - half);
  rect.right.Set(cx + half);
  rect.top.Set(cy - half);
  rect.bottom.Set(cy + half);
}

// ---- AC_ClockArrow -----------------------------------------------------------------------

void AC_ClockArrow::Apply(DS_Frame& frame) {
  SYSTEMTIME now{};
  // If the time cannot be read, the frame keeps its last world matrix.
  if (!ReadLocalTime(now)) return;
  const float degrees =
      isHourHand ? (now.wHour % 12 + now.wMinute / 60.0f) * 30 : (now.wSecond / 60.0f + now.wMinute) * 6;
  frame.world = frame.local * RotationY(degrees);
}
