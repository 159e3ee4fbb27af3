/*
 * Moves or places particles along a sampled path through a curve tracker. The tracker is given a
 * distance and a sideways offset, sets position and velocity, and reports whether the particle is
 * still on the path.
 */
#include "particles_classic/routines/path_routines.h"

#include "core/math/scalar.h"
#include "particles_classic/particle/classic_particle.h"

IPR_PathTracker::IPR_PathTracker(const QXI_Curve& path, const UINTSclaleTo<float>& speed,
                                 const MediaParamTB<unsigned int>& width, float minFactor)
    : IPR_ConstantAge(path.GetLength()), width(&width), tracker(path.CreateTracker()), speed(&speed) {
  // With minFactor 0.5 the draw lies in [0.5, 1], so the factor lies in [1, 1.5].
  speedFactor = 2 - RandomInRange(minFactor, 1);
}

bool IPR_PathTracker::Apply(float step, ClassicParticle& p) {
  const float distance = speedFactor * step * speed->ScaledValue();
  // The age holds distance travelled, so it is measured in path units like the lifetime.
  p.values[0] += distance;
  const float offset = p.values[6] * p.factors[6] * static_cast<float>(width->Value());
  // The tracker's answer is the life result, so the particle ends when the tracker reports false.
  return tracker->AdvanceOffset(p.position, p.velocity, distance, offset);
}

float IPR_PathTracker::GetLifetime() const {
  const std::vector<CurveSample>& samples = tracker->Samples();
  // With fewer than two samples the lifetime is 0; otherwise it is the cumulative length stored at
  // the second-to-last sample.
  return samples.size() < 2 ? 0 : samples[samples.size() - 2].cumulative;
}

float IPR_PathPoint::SideOffset(const ClassicParticle& p) const {
  return p.values[6] * p.factors[6] * static_cast<float>(width->Value());
}

bool IPR_PathPoint::Apply(float step, ClassicParticle& p) {
  const bool onPath = tracker->Seek(p.position, p.velocity, p.values[0], SideOffset(p));
  // Keeps the segment reached, so IPR_IndexedPathPoint can later place a particle by that index.
  p.pathIndex = tracker->SegmentIndex();
  return onPath;
}

bool IPR_IndexedPathPoint::Apply(float step, ClassicParticle& p) {
  return tracker->SampleAt(p.pathIndex, p.position, p.velocity, SideOffset(p));
}
