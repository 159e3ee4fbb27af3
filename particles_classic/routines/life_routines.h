#pragma once
#include "core/params/scaled_param.h"
#include "geometry/paths/curve.h"
#include "particles_classic/routines/inner_routine.h"

// Life routines: they age the particle (values[0]) and end it when its life is spent. A
// system installs one as the particle's control routine; IPR_Color reads its lifetime.

// Ages by time: lives while the age has not passed `lifetime` seconds.
class IPR_ConstantAge : public InnerParticleRoutine {
 public:
  explicit IPR_ConstantAge(float lifetime) : lifetime(lifetime) {}
  bool Apply(float step, ClassicParticle& p) override;
  float GetLifetime() const override { return lifetime; }

  float lifetime;
};

// Ages by distance: the age grows by the owner's speed (read live) per second, and the
// lifetime is a distance.
class IPR_ConstDistance : public IPR_ConstantAge {
 public:
  IPR_ConstDistance(float lifetime, const UINTSclaleTo<float>& speed)
      : IPR_ConstantAge(lifetime), speed(&speed) {}
  bool Apply(float step, ClassicParticle& p) override;

  const UINTSclaleTo<float>* speed;
};

// Ages by distance along a path and dies past its end: the lifetime is the path's length,
// read live.
class IPR_ConstPath : public IPR_ConstDistance {
 public:
  IPR_ConstPath(const QXI_Curve& path, const UINTSclaleTo<float>& speed)
      : IPR_ConstDistance(path.GetLength(), speed), path(&path) {}
  float GetLifetime() const override { return path->GetLength(); }

  const QXI_Curve* path;
};
