#pragma once
#include <cstdint>

#include "geometry/figures/custom_figure.h"
#include "geometry/paths/spline_path.h"
#include "particles_nodes/geometry/emit_geometry.h"

// Timed, counted emission: `Count` particles evenly over each `Period`, none during the
// `Pause` after it, starting once the parent is `StartDelay` old. The emit shapes build on
// it; by itself it emits nothing.
class QXI_PSGeometry_Emitter : public QXI_PtclSys_Geometry {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // The timing, speed and attachment; the figure from version 2 (before, the rectangle).
  void Load(DS_IOF_Archive& archive, int version);

  // How many particles are due in a frame of `dt` for a parent of age `age`. No count, a
  // period that is not positive or any value that is not finite gives 0.
  int64_t EmissionCount(float dt, float age) const;
  // Appends the particles due for `parent` to `out`, at the parent (or at `Offset` below
  // it when attached), each with its lifetime and the standard set-up; they are not held
  // yet. Never more than the geometry still has room for.
  void EmitBatch(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out);

  MediaParamTB<float> Lifetime{2.0f};
  MediaParamT<unsigned int> Count{5};
  MediaParamTB<float> Period{1.0f};
  MediaParamTB<float> Pause{0.0f};
  MediaParamTB<float> StartDelay{0.0f};
  QXI_JitterParam Speed;
  MediaParamT<int> Attached;
  QXI_CustomFigure Figure;

 protected:
  // The particles due for `parent` in this frame, never more than the geometry still has
  // room for.
  int64_t DueCount(float dt, const DS_SafePtr<PtclSysParticle>& parent) const;
  // A start speed from `Speed` (one draw).
  float DrawSpeed() const;
  // The size and alpha over-life curves at the parent's life fraction now, as fixed
  // factors of the particle's whole life.
  void AttachOverLifeFactors(PtclSysParticle& particle, const DS_SafePtr<PtclSysParticle>& parent) const;
  // Holds the finished particles of `out` from `first` on, in order.
  void HoldFrom(const ParticleList& out, size_t first);
  // Appends the batch for `parent` to `out`, lets `finish` place and dress each new
  // particle in order, then holds them.
  template <class Finish>
  void EmitFinished(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out, Finish finish) {
    const size_t first = out.size();
    EmitBatch(dt, parent, out);
    for (size_t i = first; i < out.size(); ++i) finish(*out[i]);
    HoldFrom(out, first);
  }
};

// An emitter along a spline path.
class QXI_PSGeometry_Line : public QXI_PSGeometry_Emitter {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  SplinePath Path;
};
