#pragma once
#include "core/params/area_params.h"
#include "particles_classic/single/particle_path_ctrl.h"
#include "particles_classic/system/particle_system_ctrl.h"

// One textured quad through the classic machinery: buffer 0 holds exactly one quad placed
// by `quad`.
class QXI_SingleParticle : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_SingleParticle(*this); }
  ParticleList EmitParticles(float) override { return {}; }
  // The quad whole, in one lock of buffer 0: WriteShape's corners and texture coordinates,
  // in the block's first colour at `fade`.
  void WriteQuad(float fade);
  // The corners (WritePositions) and the block's base texture coordinates.
  virtual void WriteShape(DX_V::PCT* out) const;
  // Vertices 0-3 are corners 1, 0, 3, 2.
  void WritePositions(DX_V::PCT* out) const;

  MediaQuad quad;
};

// The quad turning about its centre at `spinSpeed` degrees a second, faded by the object's
// timing.
class QXI_StaticObject : public QXI_SingleParticle {
 public:
  static constexpr int kVersion = 1;

  QXI_StaticObject();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Update(float time) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_StaticObject(*this); }
  // Steps the own clock and returns the angle in degrees; a speed of 0 snaps it back to 0.
  float AdvanceSpin(float time);

  MediaSpeedParam spinSpeed;
  float spinStep = 0, spinTotal = 0, spinLastTime = 0;
  MediaParamT<int> reverse;
  float angle = 0;  // degrees
  uint32_t spare = 0;
};

// One quad travelling along the path, fixed, turning with it, or mirrored while heading
// left (mode 2) or down (mode 3).
class QXI_SigleObjectPath : public QXI_ParticlePathCtrl {
 public:
  static constexpr int kVersion = 1;

  QXI_SigleObjectPath();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Restart() override { ResetWalk(); }
  void Update(float time) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_SigleObjectPath(*this); }
  ParticleList EmitParticles(float) override { return {}; }
  // The clocks and the walk: the quad's centre for this time.
  D3DXVECTOR3 Move(float time);
  // The quad at `centre` with the axes of the orientation mode.
  void WriteQuad(DX_V::PCT* out, const D3DXVECTOR3& centre) const;

  // Path units per update (the base's `speed` is the object's clock rate).
  MediaSpeedParam speed;
  float moveStep = 0, moveTotal = 0, moveLastTime = 0;
  MediaParamT<int> orientation;
};
