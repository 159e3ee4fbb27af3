#pragma once
#include <d3dx9math.h>

#include "objects/generators/static_generators.h"

// A fan of textured rays from the origin, turning forward, backward or swinging. Irregular
// lengths and spacing come from a stored seed, so the pattern is the same every frame.
// Drawn on the masked path with the current frame of the chosen texture slot.
class DS_RadialRays : public DS_StaticGenerator {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The clock, then the fan's angle by the rotation mode.
  void Advance(float time, DS_ParticlesObj& object) override;
  void BindRenderObject(DS_ParticlesObj& object) override;
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  DS_ParticleGenerator* Clone() const override { return new DS_RadialRays(*this); }

  // Every ray into layer 0 (at most kMaxObjectSprites), scaled or faded by the timeline as
  // the timing mode says. The random sequence of other users goes on afresh afterwards.
  void WriteRays(DS_ParticlesObj& object);

  // Pixels.
  MediaParamT<unsigned int> length;
  MediaParamT<unsigned int> width;
  MediaParamT<unsigned int> count;
  MediaParamT<int> textureSlot;
  MediaParamT<int> irregular;
  MediaParamT<unsigned int> seed;
  // 1 - percent / 100: the shortest ray as a fraction, and the spread of the spacing.
  UINTSclaleTo<float> regularity{-0.01f, 1.0f, 0};
  UINTSclaleTo<float> rotationSpeed{0.02f, 0.0f, 1};
  GeneratorClock rotationClock;
  // 0 forward, 1 backward, 2 swinging.
  MediaParamT<int> rotationMode;
  // 1 - percent / 100: what is left of the rays at a timeline value of 0.
  UINTSclaleTo<float> fadeFloor{-0.01f, 1.0f, 0};
  // Radians.
  UINTSclaleTo<float> swingAmplitude{0.02f, 0.0f, 0};
  D3DXMATRIX rotation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
