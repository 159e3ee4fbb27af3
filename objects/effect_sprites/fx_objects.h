#pragma once
#include "objects/effect_sprites/fx_controllers.h"
#include "objects/sprites/particle_geom_array.h"
#include "player/document/document_target.h"
#include "player/scene/render_object.h"

class PingPongTarget;

// The run-time object of the sprite objects that set their effect's parameters
// themselves: each draw asks the clone to prepare the effect and draws the sprites with it
// when the clone says so.
class DS_FXObj : public ParticleGeomArray, public DS_ABObj {
 public:
  // Takes the clone, makes its sprites and lets it take its effect.
  explicit DS_FXObj(DS_BaseFXCtrl* source);

  void Draw(DS_ABRender& renderer) override;
  // The clocks, every sprite, then the vertices, every frame.
  void Update(float time) override;

  DS_BaseFXCtrl& Controller() const { return *controller_; }

 private:
  DS_BaseFXCtrl* controller_;  // owned through DS_ABObj
};

// The run-time object of the glowing sprite objects. It takes one capture pass while
// enabled. Each draw puts the sprites' glow picture into a 512 x 512 target of the
// document, blends that target over the scene tinted by the glow colour (screened in blend
// mode 1, mixed otherwise), then draws the sprites on top. Without the effect or either
// texture it draws nothing (and makes no target); a target that could not be made is not
// drawn into, and the sprites are still drawn. The target goes back with the object.
class DS_GlowingObj : public ParticleGeomArray, public DS_ABObj {
 public:
  static constexpr UINT kTargetSize = 512;

  explicit DS_GlowingObj(DS_GlowEffectCtrl* source);

  void Draw(DS_ABRender& renderer) override;
  int NeedsPrepass() const override { return IsEnabled() ? 1 : 0; }
  // The clone's per-update hook, the clocks, every sprite, then the vertices.
  void Update(float time) override;

  DS_GlowEffectCtrl& Controller() const { return *controller_; }
  PingPongTarget* GlowTarget() const { return glowTarget_.Get(); }

 private:
  DS_GlowEffectCtrl* controller_;  // owned through DS_ABObj
  DocumentTarget glowTarget_;      // kept by the document while the object lives
};
