#pragma once
#include <memory>

#include "effects/fire/fire_fx.h"
#include "effects/shader_lights/bump_distort_layer.h"
#include "player/slides/light.h"

// A slide renderer that adds a band of fire along the bottom of the scene, drawn by its own
// fire effect over the background, and a heat haze that draws the slide's captured picture
// again through a scrolling bump map.
class DS_FlameLight : public DS_2D_Light {
 public:
  static constexpr int kVersion = 2;

  DS_FlameLight();
  ~DS_FlameLight() override;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 gives its extra value to the fire's speed and drops two image links; version
  // 2 holds the whole fire effect, which replaces the light's.
  void Load(DS_IOF_Archive& archive, int version);

  // The base's, both quads, the haze's effect (without one the haze is switched off), the
  // fit to the scene and the fire's effect.
  void RestoreDeviceObjects() override;
  void SetRenderStates() override;
  // The haze over the captured picture (the picture as it is while the haze has no
  // effect), then the mask bars.
  void Render() override;
  // The background, then the fire band when it is shown.
  void ClearAndDrawQuad() override;
  void Advance(float time) override;
  // While the haze is shown (a value of exactly 1) the slide is captured for it.
  bool IsEffectActive() const override { return showDistortion.Value() == 1; }
  // The base's, then both quads fitted to the scene.
  void RefreshImage() override;

  MediaParamT<int> showFire{1};
  MediaParamT<int> showDistortion{1};
  // Moves the band down by 0.5 % of the scene height a unit.
  MediaParamT<unsigned int> fireDrop{0};
  std::unique_ptr<DS_FireFX> fire;
  BumpDistortLayer layer;
  ColourRect fireQuad;  // position-texture
};
