#pragma once
#include <d3dx9math.h>

#include "objects/generators/gen_particle.h"

// The particle processes. Each takes its fields from the creating generator's values.

// Life fraction (channel 0) += rate x step; lives while it is below 1.
class PLifeConst final : public PProcess {
 public:
  explicit PLifeConst(float rate) : rate_(rate) {}
  bool Apply(float step, GenParticle& particle) override;
  PProcess* Clone() const override { return new PLifeConst(*this); }

 private:
  float rate_;
};

// Age (channel 3) += step; lives while the age is below the life.
class PAgeConst final : public PProcess {
 public:
  explicit PAgeConst(float life) : life_(life) {}
  bool Apply(float step, GenParticle& particle) override;
  PProcess* Clone() const override { return new PAgeConst(*this); }

 private:
  float life_;
};

// Adds `amount` to a channel linearly over the age window [start, end]: the whole of what
// remains once the age reaches the end, whatever the steps were. Each fade carries its own
// progress, so fades on one channel do not disturb each other.
class PFade final : public PProcess {
 public:
  PFade(int channel, float start, float end, float amount)
      : channel_(channel), start_(start), end_(end), remaining_(amount) {}
  bool Apply(float step, GenParticle& particle) override;
  PProcess* Clone() const override { return new PFade(*this); }

 private:
  int channel_;
  float start_;
  float end_;
  float remaining_;
};

// Channel += rate x step while the life fraction lies strictly inside (start, end).
class PSteady final : public PProcess {
 public:
  PSteady(int channel, float start, float end, float rate)
      : channel_(channel), start_(start), end_(end), rate_(rate) {}
  bool Apply(float step, GenParticle& particle) override;
  PProcess* Clone() const override { return new PSteady(*this); }

 private:
  int channel_;
  float start_;
  float end_;
  float rate_;
};

// Flashes a channel: when the timer passes the period, one time in three the channel
// jumps to 1 to 1.5 x the base for 0.2 s, otherwise it returns to the base for 0.2 to 2.5 s.
class PTwinkle final : public PProcess {
 public:
  PTwinkle(int channel, float timer, float base, float period)
      : channel_(channel), timer_(timer), base_(base), period_(period) {}
  bool Apply(float step, GenParticle& particle) override;
  PProcess* Clone() const override { return new PTwinkle(*this); }

 private:
  int channel_;
  float timer_;
  float base_;
  float period_;
};

// Uniform acceleration: position += v t + a t^2 / 2, then v += a t.
class PKinetic final : public PProcess {
 public:
  PKinetic(const D3DXVECTOR3& velocity, const D3DXVECTOR3& acceleration)
      : velocity_(velocity), acceleration_(acceleration) {}
  bool Apply(float step, GenParticle& particle) override;
  PProcess* Clone() const override { return new PKinetic(*this); }

 private:
  D3DXVECTOR3 velocity_;
  D3DXVECTOR3 acceleration_;
};

// Rotation (channel 4) += rate x step, in radians.
class PSpin final : public PProcess {
 public:
  explicit PSpin(float rate) : rate_(rate) {}
  bool Apply(float step, GenParticle& particle) override;
  PProcess* Clone() const override { return new PSpin(*this); }

 private:
  float rate_;
};

// What wandering particles share with their generator: the region (scene pixels), the
// distance factor S, the turn interval I and the steer time T (seconds).
struct BrownianSettings {
  float left = 0, top = 0, right = 0, bottom = 0;
  float distanceFactor = 1;
  float turnInterval = 1;
  float steerTime = 1;
};

// Wanders at up to 100 pixels per second inside the region, changing course when its turn
// timer runs out, and is steered back toward the centre once it leaves it.
class PBrownian final : public PProcess {
 public:
  // Draws the velocity (y first, then x) and the turn timer.
  explicit PBrownian(const BrownianSettings* settings);
  bool Apply(float step, GenParticle& particle) override;
  // The clone shares the settings.
  PProcess* Clone() const override { return new PBrownian(*this); }

  const D3DXVECTOR3& Velocity() const { return velocity_; }
  const D3DXVECTOR3& Acceleration() const { return acceleration_; }
  bool Inside() const { return inside_ != 0; }

 private:
  // Acceleration that reaches `target` velocity in the steer time.
  void SteerTo(const D3DXVECTOR3& target);

  const BrownianSettings* settings_;  // not owned
  D3DXVECTOR3 velocity_;
  D3DXVECTOR3 acceleration_{0, 0, 0};
  float steerTime_ = 0;
  float turnTimer_;
  int inside_ = 1;
};

// rand() / 32767: the fraction every random draw of the generators starts from.
float RandomFraction();
