#pragma once
#include <d3dx9.h>

#include "core/links/file_link.h"
#include "objects/sprites/particle_system_ctrl.h"
#include "player/render/com_ref.h"

class DS_ABRender;
class ParticleGeomArray;

// The first texture of the image the link names in the current document, or null.
ComRef<IDirect3DTexture9> FirstImageTexture(const DS_ImageFileLink& link);

// A sprite object with a compiled effect, fetched through its effect link. On its own it
// is drawn as plain sprites; the branches below draw through the effect.
class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Takes the current document's effect for the link (null when there is none).
  virtual void AcquireEffect();

  DS_HLSLEffectFile effect;
  ComRef<ID3DXEffect> effectObject;
};

// A sprite object whose sprites glow: their glow picture is drawn into an off-screen
// target and blended over the scene before the sprites themselves (DS_GlowingObj).
class DS_GlowEffectCtrl : public DS_FXParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  DS_GlowEffectCtrl();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  DS_ABObj* CreateRenderObject() override;
  // The effect, then the second picture's texture for the glow and the picture's for the
  // sprites.
  void AcquireEffect() override;
  // Called once per update, before the clocks step.
  virtual void PrepareDraw() {}
  // The second picture's texture for the glow and the picture's for the sprites, each
  // replacing the one held.
  void AcquireTextures();

  SmartCOLORREF glowColour;
  // Percent; 100 is a strength of 1.
  UINTSclaleTo<float> glowStrength{0.01f, 0.0f, 100};
  ComRef<IDirect3DTexture9> glowTexture;
  ComRef<IDirect3DTexture9> spriteTexture;
};

// A sprite object that sets its effect's parameters itself before each draw (DS_FXObj).
class DS_BaseFXCtrl : public DS_FXParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  DS_ABObj* CreateRenderObject() override;
  // Sets the effect's technique and parameters; true when the run-time object should then
  // draw its sprites with the effect.
  virtual bool PrepareDraw(DS_ABRender& renderer, ParticleGeomArray& mesh) = 0;
};

// An effect-drawn sprite object standing at one place, in a box of its own size.
class DS_StatBaseFXCtrl : public DS_BaseFXCtrl {
 public:
  static constexpr int kVersion = 2;

  // Centred on the scene.
  DS_StatBaseFXCtrl();

  bool Save(DS_IOF_Archive& archive) override;
  // The centre; from version 2 the box height, then its width.
  void Load(DS_IOF_Archive& archive, int version);
  // The effect; an object not yet placed is centred on the scene, once.
  void AcquireEffect() override;

  MediaParamT<D3DXVECTOR3> centre;
  MediaParamT<unsigned int> boxHeight;
  MediaParamT<unsigned int> boxWidth;
};
