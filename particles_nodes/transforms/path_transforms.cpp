/*
 * Curve-following steps. PathTracker advances a shared cursor and ends the particle when the
 * cursor runs out. FollowCurve keeps a small state machine: wait at start, move, wait at end. It
 * uses a timer and a travelled distance, and stores the lap count in the life fraction.
 * PerspectivePath uses the same StepPhase and Place, but measures phase on a fixed reference lap
 * and maps it through a perspective curve. All the state belongs to each instance.
 */
#include "particles_nodes/transforms/path_transforms.h"

#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "geometry/paths/curve_sample.h"

namespace {

// The perspective follower measures phase on 100 units of travel, whatever the curve's length.
constexpr float kReferenceLap = 100;

// Maps t in 0..1 to 0..1, with 0 and 1 kept: mode 1 is cosine, 2 quadratic, 3 smoothstep and 4
// smootherstep; any other mode is linear. At t = 0.5, mode 2 gives 0.25 and the others give 0.5.
float Ease(int mode, float t) {
  switch (mode) {
    case 1:
      return 1 - (std::cos(kPi * t) + 1) / 2;
    case 2:
      return t * t;
    case 3:
      return 3 * t * t - 2 * t * t * t;
    case 4:
      return t * t * t * (6 * t * t - 15 * t + 10);
  }
  return t;
}

D3DXMATRIX Mirror(float sx, float sy) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, sx, sy, 1);
  return m;
}

}  // namespace

// ---- path tracker

bool PtclTr_PathTracker::Apply(float dt, PtclSysParticle& p) {
  D3DXVECTOR3 position, direction;
  // Advance moves the cursor by speed x dt, and its result is the alive flag returned below.
  const bool more = cursor_->Advance(position, direction, speed_.SpreadValue(r_) * dt);
  p.position = position;
  // The cursor gives segment vectors; the particle takes the unit direction.
  p.direction = NormaliseOrUnitX(direction);
  p.velocity = p.direction;
  const std::vector<CurveSample>& samples = cursor_->Samples();
  const int index = cursor_->SegmentIndex();
  // For example: with segment index 2, samples[1].cumulative = 30, a cursor distance of 5 and a
  // total of 100, the life fraction is 0.35. A total of 0 gives 0.
  const float total = samples.size() >= 2 ? samples[samples.size() - 2].cumulative : 0;
  const float passed =
      index > 0 && static_cast<size_t>(index) <= samples.size() ? samples[index - 1].cumulative : 0;
  p.lifeFraction = total > 0 ? (passed + cursor_->Distance()) / total : 0;
  return more;
}

// ---- curve follower

PtclTr_FollowCurve::PtclTr_FollowCurve(const Curve* curve, const TrackPerspectiveParams* motion,
                                       const TrackTimingParams* timing)
    : motion_(motion), curve_(curve), timing_(timing), timer_(timing->startPause.ScaledValue()) {}

const QXI_VGeom2D_Curve* PtclTr_FollowCurve::UsableCurve(float& outLength) const {
  const QXI_VGeom2D_Curve* curve = curve_->Value().Get();
  outLength = curve ? curve->GetLength() : 0;
  // A length that is not positive or not finite makes the curve unusable.
  return curve && outLength > 0 && std::isfinite(outLength) ? curve : nullptr;
}

bool PtclTr_FollowCurve::StepPhase(float dt, PtclSysParticle& p, float lapLength, float& outPhase) {
  const bool pingPong = motion_->pingPong.Value() != 0;
  for (;;) {
    // The wait loop spends dt from the timer, and only while a wait is running.
    while (state_ != kMoving && timer_ >= 0) {
      timer_ -= dt;
      if (timer_ >= 0) {
        const MediaParamT<int>& hide = state_ == kWaitingAtStart ? timing_->hideAtStart : timing_->hideAtEnd;
        // Hiding is set again on each waiting step.
        if (hide.Value() != 0) p.alpha = 0;
        // Until it first moves, a follower waits at the start of its curve.
        outPhase = 0;
        // True only before the first move, so Place puts the particle at the curve's start; after
        // a lap the particle stays where it stopped.
        return distance_ == 0;
      }
      // Leftover time moves into the next state. Timer 0.1 and dt 0.3 leave 0.2 for moving.
      dt = -timer_;
      if (!pingPong && state_ == kWaitingAtEnd) {
        // The overshoot counts against the start pause once, in the next round.
        state_ = kWaitingAtStart;
        timer_ = timing_->startPause.ScaledValue();
      } else {
        state_ = kMoving;
      }
    }
    // The distance only grows, and u counts laps.
    distance_ += motion_->speed.ScaledValue() * dt;
    const float u = distance_ / lapLength;
    // A change in the whole part of u marks a finished lap. For a 100-unit lap, going from 95 to
    // 105 starts the end wait, or the start wait when running back. dt is set to 0 so that the
    // loop enters the new wait without spending time.
    if (std::floor(u) != std::floor(p.lifeFraction)) {
      state_ = reversed_ ? kWaitingAtStart : kWaitingAtEnd;
      timer_ = reversed_ ? timing_->startPause.ScaledValue() : timing_->endPause.ScaledValue();
      p.lifeFraction = u;
      dt = 0;
      continue;
    }
    p.lifeFraction = u;
    float t = u - std::floor(u);
    if (pingPong) {
      // A triangle wave over two laps: u = 0.5 gives t = 0.5 going forward, and u = 1.5 gives t =
      // 0.5 with reversed set.
      const float g = u / 2 - std::floor(u / 2);
      reversed_ = g >= 0.5f;
      t = 1 - 2 * std::fabs(g - 0.5f);
    }
    outPhase = Ease(motion_->easing.Value(), t);
    return true;
  }
}

void PtclTr_FollowCurve::Place(PtclSysParticle& p, const QXI_VGeom2D_Curve& curve, float distance) const {
  // The tangent starts as +x.
  D3DXVECTOR3 d(1, 0, 0);
  curve.PointAtDistance(distance, 0, p.position, &d);
  const float flip = reversed_ ? -1.0f : 1.0f;
  D3DXMATRIX m;
  switch (motion_->orientation.Value()) {
    case 1:
      MatrixRotationZBetweenDirections(&m, d, D3DXVECTOR3(1, 0, 0));
      // Mirrored in its own frame before the turn: running back, it faces backwards along
      // the tangent, upright.
      if (reversed_) m = Mirror(-1, 1) * m;
      break;
    case 2:
      // Modes 2 and 3 mirror only while travel points towards -x or +y; otherwise the rotation is
      // left unchanged.
      if (!(d.x * flip < 0)) return;
      m = Mirror(-1, 1);
      break;
    case 3:
      if (!(d.y * flip > 0)) return;
      m = Mirror(1, -1);
      break;
    default:
      return;
  }
  // The mirror or turn is composed onto the rotation already in the record.
  p.rotation *= m;
}

void PtclTr_FollowCurve::HoldAtStart(PtclSysParticle& p) const {
  // A present but unusable curve puts the particle at its start; no curve leaves the position as
  // it is.
  if (curve_->Value()) curve_->Value()->PointAtDistance(0, 0, p.position, nullptr);
}

bool PtclTr_FollowCurve::Apply(float dt, PtclSysParticle& p) {
  float length = 0;
  const QXI_VGeom2D_Curve* curve = UsableCurve(length);
  if (!curve) {
    HoldAtStart(p);
    return true;
  }
  float phase = 0;
  if (StepPhase(dt, p, length, phase)) Place(p, *curve, phase * length);
  return true;
}

// ---- perspective follower

bool PtclTr_PerspectivePath::Apply(float dt, PtclSysParticle& p) {
  float length = 0;
  const QXI_VGeom2D_Curve* curve = UsableCurve(length);
  if (!curve) {
    HoldAtStart(p);
    return true;
  }
  float t = 0;
  // Returns without moving while the particle waits after a lap.
  if (!StepPhase(dt, p, kReferenceLap, t)) return true;
  float phase = motion_->fixedPosition.Value() != 0 ? motion_->fixedPhase.ScaledValue() : t;
  if (motion_->reverse.Value() != 0) phase = 1 - phase;
  // Only phases in 0..1 keep p + k away from 0.
  phase = phase < 0 ? 0 : phase > 1 ? 1 : phase;
  const float depth = motion_->depth.ScaledValue();
  float distance = phase * length;
  if (depth > 0) {
    const float k = 1 / depth;
    p.size = k / (phase + k);
    // Equal to length x p(1 + k) / (p + k), so p = 0 gives 0 and p = 1 gives the full length. For
    // depth 1 and p = 0.5, the size is 0.667 and the distance is 0.667 x length.
    distance = phase * (length / depth + length) / (phase + k);
  } else {
    p.size = 1;
  }
  if (motion_->reverse.Value() != 0) distance = length - distance;
  Place(p, *curve, distance);
  return true;
}
