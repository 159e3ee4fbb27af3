#pragma once
#include <memory>

#include "effects/fire/underwater_fx.h"
#include "player/slides/light.h"

// A slide renderer that shows the whole slide through its own underwater effect: the slide
// is always captured, and the effect draws the captured picture to the screen, rippled.
class FakeUndervater : public DS_2D_Light {
 public:
  static constexpr int kVersion = 2;

  FakeUndervater();
  ~FakeUndervater() override;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 holds one value, which becomes the effect's speed halved; later versions the
  // whole effect, which replaces the light's.
  void Load(DS_IOF_Archive& archive, int version);

  // The base's, then the effect's compiled effect.
  void RestoreDeviceObjects() override;
  // The captured picture through the effect (as it is without a compiled effect), then the
  // mask bars.
  void Render() override;
  void Advance(float time) override;
  bool IsEffectActive() const override { return true; }

  std::unique_ptr<DS_UnderwaterFX> underwater;
};
