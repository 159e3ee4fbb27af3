/*
 * Emits smoke puffs through the origin generator and shows each one as a sprite in layer 0.
 * CreateOrigin gives every new puff its actions (motion, growth, fade in, fade out and spin), a
 * random spin rate and a random starting turn. Advance runs the base step and then writes one
 * oriented quad for each live puff. Binding pre-runs 100 update-and-emit steps of 0.05 s.
 */
#include "objects/generators/smoke.h"

#include "core/params/param_archive.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/particles_obj.h"

bool DS_Smoke::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_Smoke", kVersion);
  SaveParam(archive, wind);
  return DS_ParticleOriginGenerator::Save(archive);
}

void DS_Smoke::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, wind);
  DS_ParticleOriginGenerator::Load(archive, archive.ReadParentVersion());
}

void DS_Smoke::CreateOrigin(OriginParticle& particle) {
  DS_ParticleOriginGenerator::CreateOrigin(particle);
  // The wind becomes the puff's constant horizontal acceleration.
  particle.acceleration.x = wind.ScaledValue();
  const float life = originLife.ScaledValue();
  particle.AddAction(OriginKinematic);
  // A puff without life would grow without bound in its one frame.
  particle.AddAction(OriginGrow, life > 0 ? 1 / life : 0.0f);
  // Each puff starts at half size; the grow action runs at a rate of 1 / life.
  particle.sizeFactor = 0.5f;
  particle.AddAction(OriginFadeInWhile, 5 * timing.Current()->GetValue(), 0.8f * life);
  // Opacity starts at 0, so the fade-in starts from nothing.
  particle.opacity = 0;
  particle.AddAction(OriginFadeOutBelow, 1.0f, life);
  // The spin rate is drawn from −50 to 50.
  particle.AddAction(OriginSpin, RandomFraction() * 100 - 50);
  particle.firstAxis = D3DXVECTOR3(1, 0, 0);
  particle.secondAxis = D3DXVECTOR3(0, 1, 0);
  const float turn = RandomFraction() * 360;
  // Calling the spin action once with a step of 1 applies the random turn of 0 to 360 right away.
  OriginSpin(particle, 1.0f, &turn);
}

void DS_Smoke::Advance(float time, DS_ParticlesObj& object) {
  DS_ParticleOriginGenerator::Advance(time, object);
  if (origins.empty()) {
    // An empty list clears the layer instead of locking a layer of size 0.
    object.SetLayerSize(0, 0);
    return;
  }
  object.SetLayerSize(0, static_cast<uint32_t>(origins.size()));
  // If the lock fails, this frame writes no sprites.
  if (!object.LockLayer(0)) return;
  const float side = static_cast<float>(size.Value());
  for (uint32_t i = 0; i < origins.size(); ++i) {
    const OriginParticle& puff = origins[i];
    SpriteQuad quad;
    // The size parameter is scaled by the puff's growing size factor.
    MakeOrientedSpriteQuad(quad, puff.position, puff.firstAxis, puff.secondAxis, side * puff.sizeFactor);
    SetQuadColour(quad, GeneratorColour(colourA, puff.opacity));
    object.SetSprite(0, i, quad);
  }
  object.UnlockLayer(0);
}

void DS_Smoke::BindRenderObject(DS_ParticlesObj& object) {
  DS_StaticGenerator::BindRenderObject(object);
  object.SetLayerCount(1);
  // 100 steps of 0.05 s each age the puffs and then emit new ones.
  for (int i = 0; i < 100; ++i) {
    UpdateOrigins(0.05f);
    EmitOrigins(0.05f);
  }
}

void DS_Smoke::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) { DrawStraight(renderer, object); }
