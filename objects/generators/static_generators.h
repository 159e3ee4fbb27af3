#pragma once
#include <d3dx9math.h>

#include "core/params/area_params.h"
#include "objects/generators/tex_particle_generator.h"

// The generator bases with a place of their own. None has a reader: each is read as the
// parent block of a concrete generator.

// A generator at an origin point (scene pixels).
class DS_StaticGenerator : public DS_TexParticleGenerator {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<D3DXVECTOR3> origin{D3DXVECTOR3(0, 0, 0)};
};

// One textured rectangle, written once at binding as the only sprite of layer 0: corners
// 1, 0, 3, 2 in vertex order, the texture turned by the flips, coloured with colour A.
class DS_SingleRectGN : public DS_StaticGenerator {
 public:
  static constexpr int kVersion = 2;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 stored two further floats after the corners, read and dropped.
  void Load(DS_IOF_Archive& archive, int version);
  void BindRenderObject(DS_ParticlesObj& object) override;

  MediaQuad rectangle;
};

// A generator over a rectangular region, corner 0 one extreme and corner 3 the other.
// Binding spreads the region over the whole scene unless the object keeps its placement.
class DS_ParticleRctRgnGenerator : public DS_TexParticleGenerator {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  // The region, then the textured generator's tagged block.
  void Load(DS_IOF_Archive& archive, int version);
  void BindRenderObject(DS_ParticlesObj& object) override;

  MediaQuad region;
};
