#pragma once
#include "core/params/area_params.h"
#include "objects/sprites/particle_system_ctrl.h"

// One sprite placed at the centre of its rectangle and turned by the rotation angle; the
// rectangle follows the turned sprite, and the object is hit inside it. An object that
// does not keep its placement is moved to the middle of the scene when it is first shown.
class DS_StatObjConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 2;

  bool Save(DS_IOF_Archive& archive) override;
  // Versions 0 and 1 stored the two flips after the angle.
  void Load(DS_IOF_Archive& archive, int version);
  DS_ABObj* CreateRenderObject() override;
  void GetViewQuad(QuadCorners& quad) const override;
  bool HitTest(float x, float y) override;
  bool TestValue(const int*) const override { return false; }
  void InitParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_StatObjConstructor(*this); }

  // The placement: edges in scene pixels and the centre.
  MediaRectangle rect;
  // Degrees.
  MediaParamT<unsigned int> rotationAngle;
  // Made from the angle at every placement; not stored.
  D3DXMATRIX rotation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// A placed flower that sways about its foot on the animation clock.
class DS_FlowerConstructor : public DS_StatObjConstructor {
 public:
  static constexpr int kVersion = 1;

  DS_FlowerConstructor();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void UpdateParticle(SpriteParticle& sprite) override;
  D3DCOLOR ScaleAlpha(D3DCOLOR argb) const override { return WeighAlphaInOpacityMode(argb); }
  DS_BaseSpriteProp* Clone() const override { return new DS_FlowerConstructor(*this); }

  // Degrees.
  float swayAmplitude = 1.5f;
};

// A placed discharge that shows its strip frames in random order.
class DS_DischargeConstructor : public DS_StatObjConstructor {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // Any other frame at random; frame 0 when there is no other.
  unsigned NextFrame(unsigned index) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_DischargeConstructor(*this); }
};
