#pragma once
#include <d3dx9math.h>

#include <cstdint>
#include <vector>

#include "core/params/smart_point.h"
#include "objects/effect_sprites/fx_controllers.h"

// One segment of a bolt.
struct BoltSegment {
  D3DXVECTOR3 centre{0, 0, 0};
  D3DXVECTOR3 direction{0, 0, 0};  // unit length
  D3DXVECTOR3 normal{0, 0, 0};     // unit length
  float length = 0;
};

// A crackling glowing bolt between two points: a chain of `count` textured segments whose
// shape takes a new random target ten times a second of the frame clock and morphs toward
// it, while the texture's halves flicker.
//
// Both bolts are sized and built whenever the sprite count differs from their size, once
// for the whole count, so a count that drops never divides by a zero segment count and
// the work stays linear in the count; a segment past the bolts is left as it is. They are
// built again when the points have moved since, as they do when the object is first
// placed, after its sprites were made.
class DS_DischargeFXConstructor : public DS_GlowEffectCtrl {
 public:
  static constexpr int kVersion = 1;

  DS_DischargeFXConstructor();

  bool Save(DS_IOF_Archive& archive) override;
  // The same fields for every version: the points straight, the rest through their
  // parameters.
  void Load(DS_IOF_Archive& archive, int version);
  // The rebuild clock and the frame clock restart.
  void Restart() override;
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_DischargeFXConstructor(*this); }
  // The effect, the bolt picture of the style and the glow textures; an object not yet
  // placed runs from near the view's top left to near its bottom right.
  void AcquireEffect() override;
  // Once per update: the segment counter restarts, and every 0.1 s of the frame clock the
  // old target becomes the start and a new target is built.
  void PrepareDraw() override;

  // A new random shape for `bolt` (its size in segments), from p0 to p1.
  void BuildBolt(std::vector<BoltSegment>& bolt) const;

  DX_SmartPnt p0;
  DX_SmartPnt p1;
  UINTSclaleTo<float> jitter{0.01f, 0.0f, 50};
  // Non-zero: bolt picture 95 of the module, else 98.
  MediaParamT<int> style{1};
  // The texture switch interval in seconds: 0.1 - stored x 0.001.
  UINTSclaleTo<float> flicker{-0.001f, 0.1f, 100};
  UINTSclaleTo<float> morphSpeed{0.1f, 0.0f, 50};

  std::vector<BoltSegment> boltA;
  std::vector<BoltSegment> boltB;
  uint32_t segment = 0;
  float rebuildTime = 0;
  uint8_t rebuilt = 1;

 private:
  // Both bolts sized to the sprite count and built, when their size or the points differ
  // from those they were built for.
  void FitBolts();

  D3DXVECTOR3 builtFrom{0, 0, 0};
  D3DXVECTOR3 builtTo{0, 0, 0};
};
