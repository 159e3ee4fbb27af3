#pragma once
#include "core/params/area_params.h"
#include "particles_classic/system/particle_system_ctrl.h"

// Soft rays falling through the quadrilateral `window`: a ray at parameter t runs from
// c2 + (c0 - c2) t to c3 + (c1 - c3) t, widens towards its end, fades in and out over its
// life and drifts sideways. A ray is a particle: position.x its t, velocity.x its drift,
// values[1] its width, values[2] its opacity. Each ray is three quads: the opaque middle,
// then the head and the tail, which fade to nothing at the ray's ends.
class DS_RayOfLight : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;
  // Three quads a ray within one buffer.
  static constexpr size_t kMaxRays = kMaxQuads / 3;

  DS_RayOfLight();
  DS_RayOfLight(const DS_RayOfLight& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // Unless placed, the window is the scene narrowed to a slanted band.
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Update(float time) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_RayOfLight(*this); }
  // Tops the rays up to `count` (at most kMaxRays); returns none.
  ParticleList EmitParticles(float step) override;

  // The three quads of each live ray, up to `maxRays`, into plain memory; returns how many
  // rays were written.
  uint32_t WriteRayQuads(DX_V::PCT* out, uint32_t maxRays) const;

  MediaQuad window;
  MediaParamT<unsigned int> count;
  QXI_JitterParam life;
  QXI_JitterParam width;
  QXI_JitterParam drift;
  UINTSclaleTo<float> widening{0.05f, 1.0f, 0};
  UINTSclaleTo<float> headFraction{0.01f, 0.0f, 0};
  UINTSclaleTo<float> tailFraction{0.01f, 0.0f, 0};
  UINTSclaleTo<float> edgeFade{0.005f, 0.0f, 0};
  MediaParamT<int> presetMode;

 private:
  // The fade towards the window's sides: 0 outside it.
  float EdgeFactor(float t) const;
};
