#pragma once
#include <d3dx9math.h>

#include "core/params/angle_params.h"
#include "objects/effect_sprites/fx_controllers.h"

// One large sprite at a fixed centre: a burst drawn by the effect's "Main" from a gradient
// picture and a noise picture that drifts and jumps to a new shift every whole second of
// the frame clock. It grows from a quarter of its size while fading in and is hidden while
// its timeline is off, which also restarts the drift and the shifts, so that with a fixed
// seed every appearance starts alike.
class DS_ExplosionConstructor : public DS_StatBaseFXCtrl {
 public:
  static constexpr int kVersion = 3;

  DS_ExplosionConstructor();
  // Everything but the drift clock, which starts at 0.
  DS_ExplosionConstructor(const DS_ExplosionConstructor& other);

  bool Save(DS_IOF_Archive& archive) override;
  // Below version 2: five legacy timings, which become a random timeline.
  void Load(DS_IOF_Archive& archive, int version);
  void Restart() override;
  // The effect, both pictures and the first shift.
  void AcquireEffect() override;
  void UpdateParticle(SpriteParticle& sprite) override;
  bool PrepareDraw(DS_ABRender& renderer, ParticleGeomArray& mesh) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_ExplosionConstructor(*this); }

  // The next noise shift: drawn from the running generator with random shifts, else the
  // n-th pair of the seeded sequence.
  void NextShift();

  UINTSclaleTo<float> fade{-0.01f, 1.0f, 21};
  UINTSclaleTo<float> noiseA{0.01f, 0.0f, 15};
  UINTSclaleTo<float> noiseB{0.01f, 0.0f, 42};
  MediaDirection drift;
  UINTSclaleTo<float> driftSpeed{0.005f, 0.0f, 50};
  float burstStep = 0, burstTime = 0, lastBurstInput = 0;
  MediaParamT<unsigned int> seed;
  MediaParamT<int> randomShifts;
  SmartCOLORREF secondColour;
  ComRef<IDirect3DTexture9> gradientTexture;
  ComRef<IDirect3DTexture9> noiseTexture;
  D3DXVECTOR2 shiftFrom{0, 0};
  D3DXVECTOR2 shiftTo{0, 0};
  float lastShiftSecond = 0;
  int32_t shiftCount = 1;
};
