/*
 * Per-step transforms of the curve physics. A drift eases a value between random targets in [-1,
 * 1]. The fractal midpoint uses a drift to push itself sideways off the segment between its
 * neighbours. Each Perlin octave keeps one drift per knot, stepped by the curve transform and read
 * by every point through ValueAt with wrapping and smooth blending.
 */
#include "particles_nodes/transforms/curve_transforms.h"

#include <cmath>

#include "core/math/scalar.h"
#include "particles_nodes/physics/curve_physics.h"

namespace {

// Starts a drift: from and to in [-1, 1], t in [0, 1], drawn in that order.
void DrawDrift(float& from, float& to, float& t) {
  from = RandomInRange(-1, 1);
  to = RandomInRange(-1, 1);
  t = Random01();
}

// Advances a drift by `step`, taking a new target each time t passes 1.
void StepDrift(float& from, float& to, float& t, float step) {
  t += step;
  if (t > 1) {
    from = to;
    // The overshoot carries over: t of 0.9 plus a step of 0.3 becomes 0.2 toward the new target.
    t -= 1;
    to = RandomInRange(-1, 1);
  }
}

}  // namespace

bool PtclTr_LineGeom::Apply(float, PtclSysParticle& particle) {
  const GraphSpreadParam* values[4] = {&owner_->lineValueA, &owner_->lineValueB, &owner_->lineValueC,
                                       &owner_->lineValueD};
  for (int k = 0; k < 4; ++k) particle.lineValues[k] = values[k]->ValueAt(particle.lifeFraction, Random01());
  return true;
}

PtclTr_FractalPnt::PtclTr_FractalPnt(const QXI_PtclSysPhys_FractalCurv* owner, DS_SafePtr<PtclSysParticle> a,
                                     DS_SafePtr<PtclSysParticle> b)
    : owner_(owner), a_(std::move(a)), b_(std::move(b)) {
  DrawDrift(from_, to_, t_);
}

bool PtclTr_FractalPnt::Apply(float, PtclSysParticle& particle) {
  StepDrift(from_, to_, t_, owner_->phaseStep);
  // Smootherstep 6t^5 - 15t^4 + 10t^3: 0 at 0, 1 at 1 and 0.5 at 0.5, with flat ends.
  const float s = t_ * t_ * t_ * (t_ * (6 * t_ - 15) + 10);
  const float g = (from_ + (to_ - from_) * s) * owner_->amplitude.ScaledValue();
  const D3DXVECTOR3& a = a_->position;
  const D3DXVECTOR3& b = b_->position;
  particle.position.x = (a.x + b.x) / 2 - (b.y - a.y) * g;
  // Adds g times the segment turned a quarter: a (0,0), b (2,0) and g 0.25 give (1, 0.5), while z
  // stays at the midpoint.
  particle.position.y = (a.y + b.y) / 2 + (b.x - a.x) * g;
  particle.position.z = (a.z + b.z) / 2;
  return true;
}

PtclTr_PerlinOctave::PtclTr_PerlinOctave(const QXI_PtclSysPhys_PerlinCurv* owner, unsigned int intervals,
                                         float weight)
    : owner_(owner), intervals_(static_cast<float>(intervals)), weight_(weight), knots_(intervals + 1u) {
  for (Knot& knot : knots_) {
    DrawDrift(knot.from, knot.to, knot.t);
    knot.value = knot.from;
  }
}

void PtclTr_PerlinOctave::StepKnots() {
  for (Knot& knot : knots_) {
    StepDrift(knot.from, knot.to, knot.t, owner_->knotStep);
    const float t = knot.t;
    knot.value = knot.from + (knot.to - knot.from) * (3 * t * t - 2 * t * t * t);
  }
}

float PtclTr_PerlinOctave::ValueAt(float u) const {
  if (knots_.empty()) return 0;
  const double s = static_cast<double>(intervals_) * u;
  const double i = std::floor(s);
  const double f = s - i;
  const double size = static_cast<double>(knots_.size());
  // fmod keeps the index in range for any offset the scroll reaches.
  double j = std::fmod(i, size);
  // Wraps negative positions: with 4 intervals (5 knots), u = -0.1 gives s -0.4, i -1, f 0.6 and j
  // 4, blending knot 4 into knot 0.
  if (j < 0) j += size;
  const size_t j0 = static_cast<size_t>(j) % knots_.size();
  const float v0 = knots_[j0].value;
  if (f == 0) return v0;
  const float v1 = knots_[(j0 + 1) % knots_.size()].value;
  const float e = static_cast<float>(f);
  return v0 + (v1 - v0) * (3 * e * e - 2 * e * e * e);
}

bool PtclTr_PerlinOctave::Apply(float, PtclSysParticle& particle) {
  const float x = particle.position.x;
  const float amplitude = owner_->noiseAmplitude.ValueAt(x, 0);
  // Octaves add into the same offset.x, each scaled by its weight and by the owner's amplitude at
  // x.
  particle.offset.x += ValueAt(x + owner_->scrollOffset) * weight_ * amplitude;
  return true;
}

bool PtclTr_PerlinCurve::Apply(float, PtclSysParticle&) {
  // Each entry is taken as an octave without a check.
  for (const auto& octave : octaves) static_cast<PtclTr_PerlinOctave*>(octave.Get())->StepKnots();
  return true;
}
