#pragma once
#include <vector>

#include "core/params/free_list.h"
#include "particles_nodes/particle.h"

class QXI_PtclSysPhys_Curves;
class QXI_PtclSysPhys_FractalCurv;
class QXI_PtclSysPhys_PerlinCurv;

// Writes the line particle's four line values from the owner's parameters at its life
// fraction, each with a fresh draw every step.
class PtclTr_LineGeom : public QXI_PtclTransform {
 public:
  explicit PtclTr_LineGeom(const QXI_PtclSysPhys_Curves* owner) : owner_(owner) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const QXI_PtclSysPhys_Curves* owner_;
};

// A midpoint of a fractal curve, pushed across the segment between its two neighbours by
// an offset that drifts smoothly from one random target to the next.
class PtclTr_FractalPnt : public QXI_PtclTransform {
 public:
  // Draws from, to and t.
  PtclTr_FractalPnt(const QXI_PtclSysPhys_FractalCurv* owner, DS_SafePtr<PtclSysParticle> a,
                    DS_SafePtr<PtclSysParticle> b);
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const QXI_PtclSysPhys_FractalCurv* owner_;
  DS_SafePtr<PtclSysParticle> a_;
  DS_SafePtr<PtclSysParticle> b_;
  float from_;
  float to_;
  float t_;
};

// One octave of drifting value noise along a curve. Applied without a particle by the
// curve's line particle, it steps the knots; applied to a point it adds its noise to the
// point's first offset.
class PtclTr_PerlinOctave : public QXI_PtclTransform {
 public:
  struct Knot {
    float from;
    float to;
    float t;
    float value;
  };
  // `intervals` + 1 knots, each drawing from, to and t.
  PtclTr_PerlinOctave(const QXI_PtclSysPhys_PerlinCurv* owner, unsigned int intervals, float weight);
  bool Apply(float dt, PtclSysParticle& particle) override;
  void StepKnots();
  // The noise at `u`, wrapping round the table; 0 for an empty one.
  float ValueAt(float u) const;

 private:
  const QXI_PtclSysPhys_PerlinCurv* owner_;
  float intervals_;
  float weight_;
  std::vector<Knot, FreeListAllocator<Knot>> knots_;
};

// Drives the knots of a noise curve's octaves from the line particle's update.
class PtclTr_PerlinCurve : public QXI_PtclTransform {
 public:
  bool Apply(float dt, PtclSysParticle& particle) override;

  // PtclTr_PerlinOctave each, shared with the curve's points.
  TransformList octaves;
};
