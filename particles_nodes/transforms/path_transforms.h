#pragma once
#include "core/params/container_params.h"
#include "core/params/spread_params.h"
#include "geometry/paths/curve_tracker.h"
#include "geometry/shapes/curve_shapes.h"
#include "particles_nodes/params/physics_blocks.h"
#include "particles_nodes/particle.h"

// Movement along paths and curves.

// Walks a path cursor at the owner's spread speed, giving the particle the unit direction
// of travel as position, direction and velocity and the share of the path passed as life
// fraction. Dies at the path's end.
class PtclTr_PathTracker : public QXI_PtclTransform {
 public:
  PtclTr_PathTracker(const DS_SafePtr<CurveTracker>& cursor, SpreadSource speed, float r)
      : cursor_(cursor), speed_(speed), r_(r) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  DS_SafePtr<CurveTracker> cursor_;
  SpreadSource speed_;
  float r_;
};

// Runs a particle along the owner's curve in laps, waiting before and after each lap as
// the timing block says, forth and back with ping-pong, eased and oriented by the motion
// block. It waits for its first lap at the curve's start. On a missing or zero-length
// curve it stays at the start (or where it is).
class PtclTr_FollowCurve : public QXI_PtclTransform {
 public:
  using Curve = QXI_SmartGeom<QXI_VGeom2D_Curve>;

  // Starts waiting before its first lap, the timer at the start pause.
  PtclTr_FollowCurve(const Curve* curve, const TrackPerspectiveParams* motion,
                     const TrackTimingParams* timing);
  bool Apply(float dt, PtclSysParticle& particle) override;

 protected:
  // Steps the waits and the travelled distance on a lap of `lapLength`; false while the
  // particle waits after a lap (this step then ends), else the eased phase in `outPhase`:
  // phase 0 while it waits before it has moved at all.
  bool StepPhase(float dt, PtclSysParticle& particle, float lapLength, float& outPhase);
  // Puts the particle at `distance` along the curve and applies the orientation mode.
  void Place(PtclSysParticle& particle, const QXI_VGeom2D_Curve& curve, float distance) const;
  // The usable curve and its length; null when there is none or it has no length.
  const QXI_VGeom2D_Curve* UsableCurve(float& outLength) const;
  // Where a follower without a usable curve stays: the curve's start, or where it is.
  void HoldAtStart(PtclSysParticle& particle) const;

  const TrackPerspectiveParams* motion_;

 private:
  enum State { kMoving = 2, kWaitingAtStart = 0, kWaitingAtEnd = 1 };

  const Curve* curve_;
  const TrackTimingParams* timing_;
  float distance_ = 0;
  bool reversed_ = false;
  int state_ = kWaitingAtStart;
  float timer_;
};

// Follows the phase of a 100-unit reference lap and maps it in perspective onto the
// track's curve: the particle shrinks to k / (p + k) (k = 1 / depth) as it moves away. A
// depth of 0 or below is the limit without perspective: size 1, distance p x length.
// Without a usable curve it stays as the plain follower does.
class PtclTr_PerspectivePath : public PtclTr_FollowCurve {
 public:
  using PtclTr_FollowCurve::PtclTr_FollowCurve;
  bool Apply(float dt, PtclSysParticle& particle) override;
};
