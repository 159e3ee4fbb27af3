#pragma once
#include "player/scene/render_object.h"

class DS_FX_Constructor;

// The run-time object of every full-screen effect. It owns the clone of the effect it was
// made from, acquires the clone's compiled effect and mask when made, advances the clone's
// clock and has it draw.
//
// Passes: an enabled effect in mask mode 1 or 2 announces one capture pass. Mode 1 takes it
// in Render before drawing; mode 2 is a consumer, whose pass the renderer takes.
class DS_BrushObj : public DS_ABObj {
 public:
  // Takes `effect`; the mask is the document's image stored under the mask key, when it
  // stores exactly one frame.
  explicit DS_BrushObj(DS_FX_Constructor* effect);

  // Without a compiled effect nothing is drawn, except in a mode-1 pass that may leave the
  // picture to the effect: the scene read is drawn back as it was.
  void Draw(DS_ABRender& renderer) override;
  void Render(DS_ABRender& renderer, int& pass) override;
  int NeedsPrepass() const override;
  bool IsConsumer() const override;
  void Update(float localTime) override;
  int GetKind() const override { return 4; }

  DS_FX_Constructor& Effect() const { return *effect_; }

 private:
  DS_FX_Constructor* effect_;  // owned through DS_ABObj
};
