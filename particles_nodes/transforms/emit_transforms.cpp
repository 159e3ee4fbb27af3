/*
 * Per-particle steps that the emit geometries attach to the particles they make. Each Apply takes
 * the step time and one particle record, changes it in place and returns true, so none of these
 * ends a particle. The jitter, age and oscillator steps work on the one value that Target picks.
 * The Brownian step moves a wandering velocity under a timed steering acceleration, and the force
 * step only adds to the acceleration. The two perspective steps place or drive particles with a
 * depth factor that also scales size. Every step reads its owner's parameter record on each call,
 * so edits to that record show on the next step.
 */
#include "particles_nodes/transforms/emit_transforms.h"

#include <algorithm>
#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "particles_nodes/geometry/field_shapes.h"
#include "particles_nodes/geometry/follower_geometry.h"

bool PtclTr_JitterUpdater::Apply(float, PtclSysParticle& particle) {
  // With percent s, the factor is ((1 - s) x seed + s) x jitter. For s = 0.25 and seed 0.5 that is
  // 0.625 x jitter; at s = 1 the seed drops out, and at s = 0 the factor is seed x jitter.
  const float s = jitter_->percent.ScaledValue();
  Target(particle) *= ((1 - s) * Seed(particle) + s) * jitter_->ScaledValue();
  return true;
}

bool PtclTr_Oscilator::Apply(float dt, PtclSysParticle& particle) {
  // The mode is read on each call, so a change of mode takes effect on the next step.
  switch (wave_->mode.Value()) {
    case 1:
      harmonic_.Apply(dt, particle);
      break;
    case 2:
      noise_.Apply(dt, particle);
      break;
    default:
      break;
  }
  return true;
}

bool PtclTr_AgeTransform::Apply(float, PtclSysParticle& particle) {
  Target(particle) *= curve_->OverLife(particle.lifeFraction);
  return true;
}

namespace {

// A velocity of 75 to 100 units per second in a random direction in the plane.
D3DXVECTOR3 DrawWander() {
  const float length = 75 + Random01() * 25;
  D3DXVECTOR3 v;
  RandomVectorInAngleRange(&v, length, 0, 360);
  return v;
}

}  // namespace

PtclTr_Brownian::PtclTr_Brownian(const QXI_PSGeometry_Swarm* swarm)
    : swarm_(swarm), wander_(DrawWander()), toChange_(DrawChangeTime()) {}

// Uniform between half and one and a half times 1 / rate. A rate of 2 gives 0.25 to 0.75.
float PtclTr_Brownian::DrawChangeTime() const {
  const float c = swarm_->ChangeRate.ScaledValue();
  return RandomInRange(0.5f / c, 1.5f / c);
}

// A constant acceleration that takes the wander velocity to the target in t seconds. For wander
// (100, 0), target (0, 100) and t = 2 it gives (-50, 50) per second, and steeringLeft_ then stops
// it once the 2 seconds have passed.
void PtclTr_Brownian::SteerTowards(const D3DXVECTOR3& target) {
  const float t = swarm_->TurnTime.ScaledValue();
  steering_ = (target - wander_) / t;
  steeringLeft_ = t;
}

bool PtclTr_Brownian::Apply(float dt, PtclSysParticle& particle) {
  const D3DXVECTOR3& centre = swarm_->Offset.Value();
  // An axis-aligned Width x Height box centred on the offset; z is ignored.
  const bool inside = std::fabs(particle.position.x - centre.x) <= swarm_->Width.Value() / 2.0f &&
                      std::fabs(particle.position.y - centre.y) <= swarm_->Height.Value() / 2.0f;
  if (inside) {
    inside_ = true;
  } else {
    // A zero steering vector means no turn is running. The particle re-aims at the centre, at
    // speed 100, only when it has just left the box or has no turn going, so it is not re-aimed on
    // every step outside.
    const bool steering = steering_.x != 0 || steering_.y != 0 || steering_.z != 0;
    if (inside_ || !steering) SteerTowards(NormaliseOrZero(centre - particle.position) * 100);
    inside_ = false;
  }
  // The timer runs outside the box too, but a new wander target is drawn only inside.
  toChange_ -= dt;
  if (toChange_ < 0) {
    toChange_ = DrawChangeTime();
    if (inside) SteerTowards(DrawWander());
  }
  steeringLeft_ -= dt;
  // The cleared steering is the "not steering" signal that the test above reads.
  if (steeringLeft_ < 0) {
    steeringLeft_ = 0;
    steering_ = D3DXVECTOR3(0, 0, 0);
  }
  const float k = swarm_->WanderSpeed.ScaledValue();
  // The position takes a constant-acceleration step scaled by WanderSpeed. The velocity is set
  // from the unscaled wander before this step's steering is added.
  particle.position += (wander_ * dt + steering_ * (dt * dt / 2)) * k;
  particle.velocity = wander_;
  wander_ += steering_ * dt;
  particle.direction = NormaliseOrZero(wander_);
  return true;
}

bool PtclTr_StandardForces::Apply(float, PtclSysParticle& p) {
  const int gravityMode = forces_->GravityMode.Value();
  const int dragMode = forces_->DragMode.Value();
  // Mode 0 has no gravity, mode 1 adds g to y, and mode 2 or higher subtracts it.
  const float g = gravityMode >= 1 ? forces_->Gravity.ScaledValue() : 0.0f;
  D3DXVECTOR3 drag(0, 0, 0);
  // Mode 3 and above is linear drag, velocity x Drag. Modes 1 and 2 are quadratic along the
  // direction: Drag x 0.02 x |v|^2. With Drag 1 and speed 10, q = 100 and the drag is the
  // direction x 2. The drag is added as it is, with no sign change.
  if (dragMode >= 3) {
    drag = p.velocity * forces_->Drag.ScaledValue();
  } else if (dragMode >= 1) {
    float q = D3DXVec3Dot(&p.velocity, &p.velocity);
    if (dragMode == 1) {
      const float seed = p.seeds[1];
      q *= (1 - seed) * sizeJitter_->spread.ScaledValue() + seed;
    }
    drag = p.direction * (forces_->Drag.ScaledValue() * 0.02f) * q;
  }
  p.acceleration.x += drag.x;
  p.acceleration.y += gravityMode < 2 ? drag.y + g : drag.y - g;
  p.acceleration.z += drag.z;
  return true;
}

bool PtclTr_PerspectiveField::Apply(float, PtclSysParticle& p) {
  const float w = static_cast<float>(field_->FieldWidth.Value());
  const float d = static_cast<float>(field_->FieldDepth.Value());
  // The clamp keeps 1 - t^2 non-negative for the square root.
  const float t = std::max(-1.0f, std::min(1.0f, field_->Tilt.ScaledValue()));
  const D3DXVECTOR3& o = field_->Offset.Value();
  // The velocity's y, times the depth, is the depth coordinate z.
  const float z = p.velocity.y * d;
  const float denominator = std::sqrt(1 - t * t) * z + d;
  // k = d / (sqrt(1 - t^2) z + d). For d = 100, t = 0 and velocity y = 1: z = 100 and k = 0.5,
  // which halves x and size. A depth or denominator that is not positive gives k = 1.
  const float k = d > 0 && denominator > 0 ? d / denominator : 1.0f;
  // The position is rebuilt from the stored coordinate on each step, not moved on by it.
  p.position.x = w * p.velocity.x * k + o.x;
  p.position.y = z * k * t + o.y;
  p.position.z = o.z;
  p.size *= k;
  return true;
}

namespace {

// (n . d) / (n.y d.x - n.x d.y); false when the denominator is 0.
bool FlowSlope(const D3DXVECTOR3& n, const D3DXVECTOR3& d, float& out) {
  // The denominator is the z part of n x d, so parallel directions give no slope.
  const float denominator = n.y * d.x - n.x * d.y;
  if (denominator == 0) return false;
  out = D3DXVec3Dot(&n, &d) / denominator;
  return true;
}

}  // namespace

bool PtclTr_PerspectiveFlow::Apply(float, PtclSysParticle& p) {
  const QXI_PSGeomEmit_Stream& s = *stream_;
  float f = 1;
  if (s.Perspective.Value() != 0) {
    const D3DXVECTOR3& a = s.StreamStart.Value();
    const D3DXVECTOR3 span = s.StreamEnd.Value() - a;
    const float length = D3DXVec3Length(&span);
    float q1 = 0, q2 = 0;
    if (length > 0) {
      const D3DXVECTOR3 n = span / length;
      if (FlowSlope(n, s.StartVector(), q1) && FlowSlope(n, s.EndVector(), q2)) {
        const D3DXVECTOR3& o = s.Offset.Value();
        const float rx = p.position.x - o.x;
        const float ry = p.position.y - o.y;
        // |n x (r - a)| is the particle's distance from the stream's line, because n is a unit
        // vector. Dividing by length gives e as a share of the stream's length.
        const float e = std::fabs(n.x * (ry - a.y) - n.y * (rx - a.x)) / length;
        // With q1 - q2 = 0.5 and a particle half a length from the line, e = 0.5 and f = 0.75.
        f = 1 - e * (q1 - q2);
      }
    }
  }
  // The speed is drawn again on each call from the same seed, and the velocity is set rather than
  // added to.
  const float speed = SpreadSource(&s.Speed).SpreadValue(seed_);
  p.velocity = p.direction * (speed * f);
  p.size *= f;
  return true;
}
