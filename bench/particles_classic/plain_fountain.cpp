/*
 * Runs a fountain as a plain loop over a contiguous particle vector. Frame steps every live
 * particle and compacts the survivors in place. Emit then adds births, capped at
 * kMaxLiveParticles, and advances each new particle by a fraction of the step. WriteQuads finally
 * writes four vertices per survivor. The constructor copies the rate, the first two blend colours
 * and the drag out of the fountain settings; Born reads the rest from them on each birth.
 */
#include "plain_fountain.h"

#include <cmath>
#include <limits>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/params/scaled_param.h"

PlainFountain::PlainFountain(const QXI_FontainPtclSys& settings)
    : settings_(settings), vertices_(4 * kMaxQuads) {
  counter_.rate.Set(settings.counter.rate.Value());
  particles_.reserve(kMaxLiveParticles);
  // Only entries 0 and 1 are read, so the colour list must hold at least two.
  const std::vector<unsigned long>& colours = settings.params.colours.colours.Value();
  colours_[0] = static_cast<uint32_t>(colours[0]);
  colours_[1] = static_cast<uint32_t>(colours[1]);
  drag_ = settings.params.airResistance.ScaledValue();
}

bool PlainFountain::Step(Particle& p, float step) const {
  p.age += step;
  // The negated test also kills a particle whose age or lifetime is NaN; otherwise a particle dies
  // once its age passes its lifetime.
  if (!(p.lifetime >= p.age)) return false;
  for (float& f : p.factors) f = 1;
  p.force = D3DXVECTOR3(0, 0, 0);
  const float t = p.age / p.lifetime;
  uint32_t colour = 0;
  // Each of the low three bytes is blended on its own, so the top byte stays 0. At t = 0.25, a
  // channel going from 0 to 200 becomes 50.
  for (int shift = 0; shift < 24; shift += 8) {
    const float from = static_cast<float>((colours_[0] >> shift) & 255);
    const float to = static_cast<float>((colours_[1] >> shift) & 255);
    colour |= static_cast<uint32_t>(SaturateToByte((to - from) * t + from)) << shift;
  }
  p.color = colour;
  if (drag_ > 0) p.force -= p.velocity * StableRate(drag_, step);
  const D3DXVECTOR3 a = p.acceleration + p.force;
  // Constant-acceleration motion uses the velocity from before this step, so velocity is updated
  // only afterwards. With a = (0,10,0), v = (1,0,0) and step 0.1, the particle moves by (0.1,
  // 0.05, 0).
  p.position += a * 0.5f * step * step + p.velocity * step;
  p.velocity += a * step;
  const float length =
      std::sqrt(p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y + p.velocity.z * p.velocity.z);
  // Zero, infinite and NaN speeds all fail this test and fall back to pointing up.
  if (length > 0 && length <= std::numeric_limits<float>::max()) {
    p.direction = p.velocity / length;
  } else {
    p.direction = D3DXVECTOR3(0, 1, 0);
  }
  // The normal is the direction turned a quarter turn in the xy plane, so (1,0,0) gives (0,1,0).
  p.normal = D3DXVECTOR3(-p.direction.y, p.direction.x, 0);
  return true;
}

void PlainFountain::Born(Particle& p) {
  const ParticleSystemParams& params = settings_.params;
  p.acceleration = p.force = p.direction = p.normal = D3DXVECTOR3(0, 0, 0);
  p.age = 0;
  p.position = settings_.emitter.point.Value();
  for (float& f : p.factors) f = 1;
  // The draws of the fountain's set-up, in its order: atlas cell, colour phase, spin,
  // size and opacity, start angle, then direction and start offset.
  const uint32_t c = params.images.Value().gridColumns > 0 ? params.images.Value().gridColumns : 1;
  const uint32_t r = params.images.Value().gridRows > 0 ? params.images.Value().gridRows : 1;
  const uint32_t column = static_cast<uint32_t>(std::rand()) % c;
  const uint32_t row = static_cast<uint32_t>(std::rand()) % r;
  // cell holds the width, the height and the origin of the atlas cell as texture fractions: with 4
  // columns, column 2 gives width 0.25 at 0.5.
  p.cell[0] = 1.0f / static_cast<float>(c);
  p.cell[1] = 1.0f / static_cast<float>(r);
  p.cell[2] = static_cast<float>(column) / static_cast<float>(c);
  p.cell[3] = static_cast<float>(row) / static_cast<float>(r);
  Random01();
  Random01();
  p.size = Random01();
  p.opacity = Random01();
  const float spread = static_cast<float>(params.startAngleSpread.Value());
  // The angle is in degrees, within ±spread of startAngle, and is turned into a Z rotation by
  // negated radians.
  const float angle = static_cast<float>(params.startAngle.Value()) + RandomInRange(-spread, spread);
  D3DXMatrixRotationZ(&p.transform, -(angle * kPi / 180.0f));
  if (params.flags & ParticleSystemParams::kGravity)
    p.acceleration = D3DXVECTOR3(
        0,
        params.gravityDirection.Value() == 1 ? params.gravity.ScaledValue() : -params.gravity.ScaledValue(),
        0);
  const float a = static_cast<float>(settings_.direction.Value());
  const float w = static_cast<float>(settings_.spread.Value());
  // A direction of 90 with a spread of 30 draws a unit vector between 75 and 105.
  RandomVectorInAngleRange(&p.velocity, 1.0f, a - w / 2, a + w / 2);
  // The start offset is taken along the unit velocity, before speed scales it; otherwise the
  // offset would grow with speed.
  p.position += p.velocity * (Random01() * static_cast<float>(settings_.radius.Value()));
  p.velocity *= settings_.speed.ScaledValue();
  // The lifetime is the time needed to cover range at the scaled speed: range 300 at speed 150
  // gives 2.
  p.lifetime = static_cast<float>(settings_.range.Value()) / settings_.speed.ScaledValue();
  // With opacity 0, WriteQuads applies no opacity variation to this particle.
  p.opacity = 0;
}

void PlainFountain::Emit(float step) {
  // particles_ grows only here and is capped at kMaxLiveParticles, so this subtraction cannot
  // wrap.
  const size_t room = kMaxLiveParticles - particles_.size();
  const int due = counter_.GetCount(step);
  const size_t n = static_cast<size_t>(due) < room ? static_cast<size_t>(due) : room;
  const size_t first = particles_.size();
  particles_.resize(first + n);
  for (size_t i = first; i < particles_.size(); ++i) Born(particles_[i]);
  // The i-th new particle moves by i / n of the step, as the fountain spreads its births.
  size_t kept = first;
  for (size_t i = first; i < particles_.size(); ++i) {
    // With n = 4, the new particles step by 0, 1/4, 2/4 and 3/4 of the step. When n is 0 the loop
    // does not run, so there is no division by zero.
    if (!Step(particles_[i], static_cast<float>(i - first) * step / static_cast<float>(n))) continue;
    // Compaction keeps the survivors in order and copies only once a hole has opened before them.
    if (kept != i) particles_[kept] = particles_[i];
    ++kept;
  }
  particles_.resize(kept);
}

void PlainFountain::WriteQuads() {
  const ParticleSystemParams& params = settings_.params;
  const QuadTexCoords base = params.TexCoords();
  const float width = params.QuadWidth();
  const float height = params.QuadHeight();
  const float alpha = params.AlphaFraction();
  const float sizeVariation = params.sizeVariation.ScaledValue();
  const float opacityVariation = params.opacityVariation.ScaledValue();
  const FourPercentParams& sizes = params.sizeEnvelope;
  const FourPercentParams& opacities = params.opacityEnvelope;
  // Scales from startScale up to 1 over [0, growEnd), holds at 1, then falls to endScale over
  // (shrinkStart, 1]. For example, with growEnd 0.1 and startScale 0.5, a = 0.05 gives 0.75 of
  // base.
  const auto envelope = [](const FourPercentParams& e, float base, float a) {
    const float growEnd = e.startFraction.ScaledValue();
    const float shrinkStart = e.endFraction.ScaledValue();
    if (a < growEnd) {
      const float startScale = e.startScale.ScaledValue();
      return base * (startScale + (1.0f - startScale) * a / growEnd);
    }
    if (a > shrinkStart) {
      const float endScale = e.endScale.ScaledValue();
      return base * (endScale + (1.0f - endScale) * (1.0f - a) / (1.0f - shrinkStart));
    }
    return base;
  };
  DX_V::PCT* out = vertices_.data();
  for (const Particle& p : particles_) {
    // Step has already removed every particle past its lifetime, so a is at most 1.
    const float a = p.age / p.lifetime;
    const float s = envelope(sizes, (1.0f - sizeVariation * p.size) * p.factors[1], a);
    const float o = envelope(opacities, (1.0f - opacityVariation * p.opacity) * p.factors[2], a);
    const D3DXMATRIX& m = p.transform;
    const float hx = width * s * 0.5f;
    const float hy = height * s * 0.5f;
    // These are the homogeneous w of the points (hx,0,0,1) and (0,hy,0,1) after m, so ax and bx
    // are the quad's half-axes divided through by w.
    const float wx = hx * m._14 + m._44;
    const float wy = hy * m._24 + m._44;
    const D3DXVECTOR3 ax((hx * m._11 + m._41) / wx, (hx * m._12 + m._42) / wx, (hx * m._13 + m._43) / wx);
    const D3DXVECTOR3 bx((hy * m._21 + m._41) / wy, (hy * m._22 + m._42) / wy, (hy * m._23 + m._43) / wy);
    const D3DXVECTOR3 centre = p.position + p.factors[4] * p.direction + p.factors[5] * p.normal;
    WriteParticleQuad(out, centre, ax, bx, MapToCell(base, p.cell), ParticleColour(p.color, o * alpha));
    // vertices_ holds 4 * kMaxQuads, so kMaxQuads must be at least kMaxLiveParticles.
    out += 4;
  }
}

void PlainFountain::Frame(float step) {
  // Survivors are stepped before Emit, so a particle born in this frame is advanced only once, by
  // its fraction of the step.
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    if (!Step(particles_[i], step)) continue;
    if (kept != i) particles_[kept] = particles_[i];
    ++kept;
  }
  particles_.resize(kept);
  Emit(step);
  WriteQuads();
}
