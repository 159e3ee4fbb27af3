#pragma once
#include "core/params/media_param_t.h"
#include "core/params/scaled_param.h"
#include "geometry/paths/curve.h"
#include "particles_classic/routines/life_routines.h"

// Routines that place the particle on a sampled path, shifted sideways across the path's
// band by values[6] x factors[6] x the owner's width. The particle's velocity becomes the
// tracker's direction as the tracker gives it (not renormalised). The path and the
// owner's parameters outlive the particles.

// The life routine of a path system: moves along the path at the owner's speed times the
// particle's own random speed factor, and dies past the end.
class IPR_PathTracker : public IPR_ConstantAge {
 public:
  // The speed factor is drawn uniformly in [1, 2 - minFactor] (one rand() draw).
  IPR_PathTracker(const QXI_Curve& path, const UINTSclaleTo<float>& speed,
                  const MediaParamTB<unsigned int>& width, float minFactor);
  bool Apply(float step, ClassicParticle& p) override;
  // The length of the path's samples: the end of its last segment.
  float GetLifetime() const override;

  const MediaParamTB<unsigned int>* width;
  DS_SafePtr<CurveTracker> tracker;
  const UINTSclaleTo<float>* speed;
  float speedFactor;
};

// Places the particle at the distance its age gives, and keeps the segment it reached.
class IPR_PathPoint : public InnerParticleRoutine {
 public:
  IPR_PathPoint(const MediaParamTB<unsigned int>& width, const DS_SafePtr<CurveTracker>& tracker)
      : width(&width), tracker(tracker) {}
  bool Apply(float step, ClassicParticle& p) override;

  const MediaParamTB<unsigned int>* width;
  DS_SafePtr<CurveTracker> tracker;

 protected:
  float SideOffset(const ClassicParticle& p) const;
};

// Places the particle on the sample its pathIndex names (clamped to the samples).
class IPR_IndexedPathPoint : public IPR_PathPoint {
 public:
  using IPR_PathPoint::IPR_PathPoint;
  bool Apply(float step, ClassicParticle& p) override;
};
