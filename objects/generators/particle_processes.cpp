/*
 * Implements the per-particle processes: each Apply advances one particle by a step and returns
 * whether it lives on. Most of them write particle channels through Channel, so a bad channel
 * number is skipped. PKinetic and PBrownian move the position through Move. Randomness comes from
 * std::rand via RandomFraction and WanderComponent, so the order of the draws decides the results.
 */
#include "objects/generators/particle_processes.h"

#include <cstdlib>

#include "core/math/vector_routines.h"

float RandomFraction() { return static_cast<float>(std::rand()) / 32767.0f; }

namespace {

// A channel number outside 0..9 addresses nothing.
float* Channel(GenParticle& particle, int channel) {
  // Null lets callers skip the write instead of touching memory outside channels.
  return channel >= 0 && channel < kParticleChannels ? &particle.channels[channel] : nullptr;
}

void Move(D3DXVECTOR3& position, D3DXVECTOR3& velocity, const D3DXVECTOR3& acceleration, float step,
          float scale = 1.0f) {
  // scale multiplies only the displacement, not the velocity change, so PBrownian's distance
  // factor stretches paths without changing speeds.
  position += (velocity * step + acceleration * (step * step / 2)) * scale;
  velocity += acceleration * step;
}

// (rand() / 32767 x 200 - 100): one wander speed component.
float WanderComponent() { return RandomFraction() * 200 - 100; }

}  // namespace

bool PLifeConst::Apply(float step, GenParticle& particle) {
  particle.channels[kLifeChannel] += rate_ * step;
  // With rate 0.5 the fraction reaches 1 after 2 s and the particle dies.
  return particle.channels[kLifeChannel] < 1.0f;
}

bool PAgeConst::Apply(float step, GenParticle& particle) {
  particle.channels[kAgeChannel] += step;
  return particle.channels[kAgeChannel] < life_;
}

bool PFade::Apply(float, GenParticle& particle) {
  float* value = Channel(particle, channel_);
  const float age = particle.channels[kAgeChannel];
  // Nothing is done before the window opens or once the whole amount has been added.
  if (!value || remaining_ == 0 || start_ > age) return true;
  if (age >= end_) {
    *value += remaining_;
    remaining_ = 0;
    return true;
  }
  // Example: amount -1 over [0, 2]. At age 0.5, part = 0.5 / 2 x -1 = -0.25, leaving -0.75, and
  // start moves to 0.5. At age 1, part = 0.5 / 1.5 x -0.75 = -0.25. When start equals end the
  // branch above catches the age first, so this never divides by zero.
  const float part = (age - start_) / (end_ - start_) * remaining_;
  *value += part;
  remaining_ -= part;
  start_ = age;
  return true;
}

bool PSteady::Apply(float step, GenParticle& particle) {
  float* value = Channel(particle, channel_);
  const float life = particle.channels[kLifeChannel];
  if (value && start_ < life && life < end_) *value += rate_ * step;
  return true;
}

bool PTwinkle::Apply(float step, GenParticle& particle) {
  timer_ += step;
  // Until the timer passes the period the channel is left as it is.
  if (timer_ <= period_) return true;
  float* value = Channel(particle, channel_);
  float shown = base_;
  if (std::rand() % 3 == 0) {
    shown = base_ * (1 + RandomFraction() * 0.5f);
    period_ = 0.2f;
  } else {
    period_ = RandomFraction() * 2.3f + 0.2f;
  }
  timer_ = 0;
  // The random draws, the new period and the timer reset happen even when the channel number is
  // invalid.
  if (value) *value = shown;
  return true;
}

bool PKinetic::Apply(float step, GenParticle& particle) {
  Move(particle.position, velocity_, acceleration_, step);
  return true;
}

bool PSpin::Apply(float step, GenParticle& particle) {
  particle.channels[kSpinChannel] += rate_ * step;
  return true;
}

PBrownian::PBrownian(const BrownianSettings* settings) : settings_(settings) {
  // y is drawn before x, so the rand sequence is consumed in that order.
  velocity_.y = WanderComponent();
  velocity_.x = WanderComponent();
  velocity_.z = 0;
  // The first turn comes after 1 to 5 s.
  turnTimer_ = RandomFraction() * 4 + 1;
}

void PBrownian::SteerTo(const D3DXVECTOR3& target) {
  // Example: velocity (0, 0), target (100, 0) and steer time 2 give an acceleration of (50, 0),
  // which reaches the target just as the steer time ends.
  acceleration_ = (target - velocity_) / settings_->steerTime;
  steerTime_ = settings_->steerTime;
}

bool PBrownian::Apply(float step, GenParticle& particle) {
  const BrownianSettings& s = *settings_;
  const D3DXVECTOR3& p = particle.position;
  if (s.left <= p.x && p.x <= s.right && s.top <= p.y && p.y <= s.bottom) {
    inside_ = 1;
  } else if (inside_ != 0 || IsZero(acceleration_)) {
    // The depth component steers toward 0.
    const D3DXVECTOR3 toCentre((s.left + s.right) / 2 - p.x, (s.top + s.bottom) / 2 - p.y, -p.z);
    SteerTo(NormaliseOrZero(toCentre) * 100);
    inside_ = 0;
  }
  turnTimer_ -= step;
  if (turnTimer_ < 0) {
    // The next turn comes after 0.5 to 1.5 turn intervals; outside the region the timer resets
    // without a new course.
    turnTimer_ = s.turnInterval / 2 + RandomFraction() * s.turnInterval;
    if (inside_ == 1) {
      D3DXVECTOR3 target;
      target.y = WanderComponent();
      target.x = WanderComponent();
      target.z = 0;
      SteerTo(target);
    }
  }
  steerTime_ -= step;
  if (steerTime_ < 0) {
    // Once the steer time is up the velocity has reached its target, so the acceleration stops.
    acceleration_ = D3DXVECTOR3(0, 0, 0);
    steerTime_ = 0;
  }
  Move(particle.position, velocity_, acceleration_, step, s.distanceFactor);
  return true;
}
