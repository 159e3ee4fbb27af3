/*
 * Runs a stream of origin particles alongside the base generator's main and trail particles.
 * Advance steps a private clock by the origin speed, then ages the existing origins and applies
 * their per-particle action lists, then emits new ones at the timeline-weighted rate until the
 * shared particle cap is reached. The five Origin functions are those actions: each reads its rate
 * from arguments[0], and the fades also read a life threshold from arguments[1]. Save and Load
 * handle this generator's block before passing on to DS_StaticGenerator.
 */
#include "objects/generators/origin_generator.h"

#include <cmath>

#include "core/params/param_archive.h"

// ---- origin actions ----------------------------------------------------------------------

void OriginKinematic(OriginParticle& p, float step, const float*) {
  // Uses the velocity from the start of the step, so the position is exact for a constant
  // acceleration; the velocity is updated only afterwards.
  p.position += p.velocity * step + p.acceleration * (step * step / 2);
  p.velocity += p.acceleration * step;
}

void OriginGrow(OriginParticle& p, float step, const float* arguments) {
  p.sizeFactor += arguments[0] * step;
}

void OriginFadeInWhile(OriginParticle& p, float step, const float* arguments) {
  if (p.life > arguments[1]) p.opacity += arguments[0] * step;
}

void OriginFadeOutBelow(OriginParticle& p, float step, const float* arguments) {
  if (p.life < arguments[1]) p.opacity -= arguments[0] * step;
}

void OriginSpin(OriginParticle& p, float step, const float* arguments) {
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, D3DXToRadian(arguments[0] * step));
  D3DXVECTOR3 first, second;
  // Both axes turn by the same matrix, so the angle between them is kept; the results go to
  // temporaries and are assigned together.
  D3DXVec3TransformNormal(&first, &p.firstAxis, &turn);
  D3DXVec3TransformNormal(&second, &p.secondAxis, &turn);
  p.firstAxis = first;
  p.secondAxis = second;
}

// ---- DS_ParticleOriginGenerator ----------------------------------------------------------

DS_ParticleOriginGenerator::DS_ParticleOriginGenerator() {
  originSpeed.SetScale(0.02f);
  // 50 x the 0.02 scale gives a speed factor of 1, so by default the origin clock follows real
  // time.
  originSpeed.Set(50);
}

bool DS_ParticleOriginGenerator::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ParticleOriginGenerator", kVersion);
  SaveParam(archive, originLife);
  SaveParam(archive, emissionRate);
  SaveParam(archive, size);
  SaveParam(archive, direction);
  SaveParam(archive, direction.spread);
  SaveParam(archive, originSpeed);
  return DS_StaticGenerator::Save(archive);
}

void DS_ParticleOriginGenerator::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, originLife);
  archive->ReadUInt(emissionRate.Value());
  archive->ReadUInt(size.Value());
  archive->ReadUInt(direction.Value());
  direction.Update();
  if (version >= 2) archive->ReadUInt(direction.spread.Value());
  LoadParam(archive, originSpeed);
  DS_StaticGenerator::Load(archive, archive.ReadParentVersion());
}

void DS_ParticleOriginGenerator::Advance(float time, DS_ParticlesObj&) {
  // Stepping the clock first makes both calls below use this call's step.
  originClock.Advance(time, originSpeed.ScaledValue());
  UpdateOrigins(originClock.step);
  EmitOrigins(originClock.step);
}

void DS_ParticleOriginGenerator::CreateOrigin(OriginParticle& particle) {
  particle.life = originLife.ScaledValue();
  particle.position = origin.Value();
  D3DXVECTOR3 unit;
  direction.RandomDirection(&unit);
  particle.velocity = unit * 100;
}

void DS_ParticleOriginGenerator::UpdateOrigins(float step) {
  auto kept = origins.begin();
  for (auto it = origins.begin(); it != origins.end(); ++it) {
    it->life -= step;
    // Actions still run in the step in which the life runs out, and a life of exactly 0 is kept.
    for (const OriginAction& action : it->actions) action.action(*it, step, action.arguments);
    if (it->life < 0) continue;
    // Survivors are compacted toward the front in order, so one erase at the end removes every
    // expired particle.
    if (kept != it) *kept = std::move(*it);
    ++kept;
  }
  origins.erase(kept, origins.end());
}

uint32_t DS_ParticleOriginGenerator::AllParticleCount() const {
  return ParticleCount() + static_cast<uint32_t>(origins.size());
}

void DS_ParticleOriginGenerator::EmitOrigins(float step) {
  // Particles per second; anything but a positive finite number emits nothing.
  const auto rate = [&] {
    const float r = timing.Current()->GetValue() * static_cast<float>(emissionRate.Value());
    return r > 0 && std::isfinite(r) ? r : 0.0f;
  };
  float perSecond = rate();
  if (perSecond == 0) return;
  // Example: at 10 per second the interval is 0.1; with nothing pending, a step of 0.25 emits two
  // origins and leaves 0.05. An exact 0.1 emits nothing, because the test below is strict.
  emission += step;
  float interval = 1 / perSecond;
  while (emission > interval) {
    if (AllParticleCount() >= kMaxGeneratorParticles) {
      // At the cap the backlog is cut to less than one interval, so room freed later gives no
      // burst.
      emission = std::fmod(emission, interval);
      return;
    }
    emission -= interval;
    origins.emplace_back();
    CreateOrigin(origins.back());
    // The rate is read again after each emission, so a timeline that falls to 0 partway through
    // stops the loop.
    perSecond = rate();
    if (perSecond == 0) return;
    interval = 1 / perSecond;
  }
}
