#pragma once
#include <d3dx9math.h>

#include <cstddef>

#include "geometry/paths/smart_path.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/static_generators.h"

// Generators that show slot 0's multi-frame picture as sprites, cycling its frames on a
// clock of their own.

// A textured generator that owns a path of control points. It has no reader: it is read as
// the parent block of the path animation.
class DS_PathGenerator : public DS_TexParticleGenerator {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  // The path's points, then the textured block.
  void Load(DS_IOF_Archive& archive, int version);

  SmartPath<DX_SmartPnt> path;
};

// One sprite running along the path's polyline to the last point and back again. With
// fewer than two points, or all of them at one place, it stays at the first point.
class DS_PathAnimtion : public DS_PathGenerator {
 public:
  static constexpr int kVersion = 2;

  bool Save(DS_IOF_Archive& archive) override;
  // From version 2 the frame speed; older archives keep 100.
  void Load(DS_IOF_Archive& archive, int version);
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  // Motion clock, frame clock and frames, the walk, the sprite.
  void Advance(float time, DS_ParticlesObj& object) override;
  // Unless the object keeps its placement, the path becomes two points across the middle
  // third of the scene; the walk starts at the first point.
  void BindRenderObject(DS_ParticlesObj& object) override;
  DS_ParticleGenerator* Clone() const override { return new DS_PathAnimtion(*this); }

  // Moves `distance` pixels on along the polyline, turning at its ends.
  void Walk(float distance);
  void WriteSprite(DS_ParticlesObj& object);

  // x 3: pixels per second along the path.
  UINTSclaleTo<float> moveSpeed{3.0f, 0.0f, 1};
  GeneratorClock motionClock;
  UINTSclaleTo<float> frameSpeed{0.01f, 0.0f, 100};
  GeneratorClock frameClock;
  // x 0.01 of the image size.
  UINTSclaleTo<float> spriteScale{0.01f, 0.0f, 0};
  // 1 turns with the motion, 2 mirrors when moving left, 3 flips when moving down.
  MediaParamT<int> orientation;
  // The sprite's own flips, stored apart from the textured block's, which they hide.
  MediaParamT<int> flipVertical;
  MediaParamT<int> mirrorHorizontal;
  D3DXVECTOR3 previous{0, 0, 0};
  D3DXVECTOR3 current{0, 0, 0};
  float walked = 0;
  size_t currentPoint = 0;
  bool backwards = false;
  // The way the sprite last moved; it keeps facing so while standing.
  D3DXVECTOR3 heading{1, 0, 0};
};

// A fixed number of sprites wandering inside the region.
class DS_BrownAnimation : public DS_ParticleRctRgnGenerator {
 public:
  static constexpr int kVersion = 2;

  bool Save(DS_IOF_Archive& archive) override;
  // From version 2 the frame speed; then the region's tagged block.
  void Load(DS_IOF_Archive& archive, int version);
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  // Frames, clock and particles, the top-up to the sprite count, the sprites.
  void Advance(float time, DS_ParticlesObj& object) override;
  void BindRenderObject(DS_ParticlesObj& object) override;
  // The copy tops up wanderers of its own, steered by its own settings: copied ones would
  // follow this object's.
  DS_ParticleGenerator* Clone() const override;

  // Fills the list up to the sprite count (at most kMaxObjectSprites), or cuts it back.
  void TopUp();

  MediaParamT<unsigned int> spriteCount;
  UINTSclaleTo<float> spriteScale{0.01f, 0.0f, 0};
  UINTSclaleTo<float> distanceFactor{0.04f, 0.0f, 0};
  UINTSclaleTo<float> frameSpeed{0.01f, 0.0f, 100};
  GeneratorClock frameClock;
  // Seconds.
  UINTSclaleTo<float> turnInterval{0.08f, 0.25f, 0};
  UINTSclaleTo<float> steerTime{0.02f, 0.02f, 0};
  // What the wanderers read, taken from the fields above at each step.
  BrownianSettings settings;
};

// The picture on one rectangle, drawn through the effect's "Blend_Normal".
class DS_StaticAnimation : public DS_SingleRectGN {
 public:
  static constexpr int kVersion = 1;

  DS_StaticAnimation();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // Nothing without an effect.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  // The clock, then one frame on, or back when reversed.
  void Advance(float time, DS_ParticlesObj& object) override;
  DS_ParticleGenerator* Clone() const override { return new DS_StaticAnimation(*this); }

  UINTSclaleTo<float> animationSpeed{0.01f, 0.0f, 1};
  GeneratorClock frameClock;
  MediaParamT<int> reverse;
};
