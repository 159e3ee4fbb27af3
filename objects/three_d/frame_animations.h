#pragma once
#include <d3dx9math.h>

#include "core/params/param_bindings.h"
#include "player/scene/frame.h"

class DS_3D_Obj_Ctrl;
class DS_ClockConstructor;

// The controllers of the butterfly and clock frame trees. Each starts from its frame's
// local matrix; products are row-vector products, so in A x B the transform A applies first.

// A wing: the local matrix, then the wing matrix its butterfly sets every frame. The
// frame's flag follows the wing's.
class AC_ButterflyWing : public DS_AnimationBase {
 public:
  void Apply(DS_Frame& frame) override;

  D3DXMATRIX wingMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool wingVisible = true;
};

// A value that moves toward its target at a signed rate per second of the frame clock.
struct EasedValue {
  // A new target, the rate's sign turned toward it (negative unless the target is above).
  void Aim(float newTarget);
  // One step; the value stops at the target instead of passing it.
  void Ease(float dt);

  float value;
  float target;
  float rate;
};

// A free-flying butterfly on its owner's frame clock: it flaps, glides, banks into turns and
// turns back into the owner's view rectangle, taking a random decision at most every 0.25 s.
// It drives two wing controllers, which the wing frames own.
class AC_Butterfly : public DS_AnimationBase {
 public:
  // Starts at a random point of the owner's view, heading a random way; two rand() draws
  // for the point, one for the heading. Follows the owner's size.
  explicit AC_Butterfly(DS_3D_Obj_Ctrl* owner);

  void Apply(DS_Frame& frame) override;

  // The owner's size as a percentage.
  void SetSize(unsigned int);

  DS_3D_Obj_Ctrl* owner;
  AC_ButterflyWing* leftWing;
  AC_ButterflyWing* rightWing;
  float flap = 0, flapSpeed = 100, flapMax = 55, flapMin = -55;
  D3DXVECTOR3 position;
  // Pixels per second, positive downwards.
  EasedValue climb{50, 50, 250};
  // Degrees about y.
  EasedValue heading{0, 0, 350};
  // Degrees about z.
  EasedValue bank{0, 0, 50};
  // Pixels per second.
  EasedValue speed{50, 50, 350};
  D3DXMATRIX tilt;
  D3DXMATRIX mirror;
  D3DXMATRIX sizeScale;
  // 0 flapping, 1 gliding.
  int glideState = 0;
  int wantedGlide = 0;
  float lastDecision = 0;

 private:
  void KeepInView();
  void ChangeGlide();
  void Decide();

  ParamBindings<AC_Butterfly> bindings_{this};
};

// A clock's dial: scaled by the owner's size in pixels and placed at its centre. It keeps
// the owner's hand rectangle the square of that size around the centre.
class AC_Static : public DS_AnimationBase {
 public:
  explicit AC_Static(DS_ClockConstructor* owner);

  void Apply(DS_Frame& frame) override;

  void SetSize(unsigned int size);
  void OnCentreChanged();

  DS_ClockConstructor* owner;
  D3DXMATRIX scaleMatrix;
  D3DXMATRIX placeMatrix;

 private:
  // The hand rectangle around the centre, each edge recorded for undo.
  void PlaceRect(unsigned int size);

  ParamBindings<AC_Static> bindings_{this};
};

// A clock hand turned about y to the local time; left as it was when there is none.
class AC_ClockArrow : public DS_AnimationBase {
 public:
  explicit AC_ClockArrow(bool hourHand) : isHourHand(hourHand) {}

  void Apply(DS_Frame& frame) override;

  bool isHourHand;
};
