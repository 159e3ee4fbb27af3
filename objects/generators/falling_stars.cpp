/*
 * Stars born at random points of the region rectangle; processes move, spin and fade them, and the
 * base adds trails. Advance steps the clock, updates the stars and trails, emits trails and then
 * new stars, and writes four layers. Save writes its own fields, the region and the textured
 * block. Load reads the direction and the star size raw, the times through LoadTime, then the
 * region and base through the rectangle generator's loader at version 1.
 */
#include "objects/generators/falling_stars.h"

#include <cstdlib>

#include "core/params/param_archive.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/particles_obj.h"

namespace {

// A time parameter read from the archive tells its controls every time.
void LoadTime(DS_IOF_Archive& archive, TimeParam& param) {
  // The time is read raw, and its controls are then told, with no sender.
  archive->ReadUInt(param.Value());
  param.NotifyChanged(nullptr);
}

}  // namespace

DS_FallingStars::DS_FallingStars() {
  trailLife.SetScale(0.01f);
  trailRate.SetScale(2.0f);
  trailSize.SetScale(0.01f);
}

bool DS_FallingStars::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_FallingStars", kVersion);
  SaveParam(archive, fallSpeed);
  SaveParam(archive, starRate);
  SaveParam(archive, fallDirection);
  SaveParam(archive, starSize);
  SaveParam(archive, glowScale);
  SaveParam(archive, holdTime);
  SaveParam(archive, fadeInTime);
  SaveParam(archive, fadeOutTime);
  WriteMediaQuad(archive, region);
  return DS_TexParticleGenerator::Save(archive);
}

void DS_FallingStars::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, fallSpeed);
  LoadParam(archive, starRate);
  // Update is called after the raw read; EmitStars reads the direction's UnitX.
  archive->ReadUInt(fallDirection.Value());
  fallDirection.Update();
  archive->ReadUInt(starSize.Value());
  LoadParam(archive, glowScale);
  LoadTime(archive, holdTime);
  LoadTime(archive, fadeInTime);
  LoadTime(archive, fadeOutTime);
  // The base is always read as version 1.
  DS_ParticleRctRgnGenerator::Load(archive, 1);
}

void DS_FallingStars::BindRenderObject(DS_ParticlesObj& object) {
  DS_ParticleRctRgnGenerator::BindRenderObject(object);
  CreateTarget();
  // Stars from an earlier binding are dropped.
  mainParticles.clear();
  object.SetLayerCount(4);
}

void DS_FallingStars::Advance(float time, DS_ParticlesObj& object) {
  // The existing particles are updated before new ones are emitted, so a newborn star is written
  // at its birth point with opacity 0 and starts moving on the next frame.
  StepClock(time);
  UpdateGenParticles(mainParticles, clock.step);
  UpdateGenParticles(trailParticles, clock.step);
  EmitTrailParticles(clock.localTime);
  EmitStars();
  WriteSprites(object);
}

void DS_FallingStars::EmitStars() {
  // k is twice the expected count, and count is drawn evenly from 0 to k, so it averages the
  // expected count. For example, 3 expected gives 0 to 6. Emission also stops once the generator
  // holds kMaxGeneratorParticles.
  const uint32_t k = 2 * starRate.Count(clock.localTime, kMaxGeneratorParticles / 2);
  const uint32_t count = static_cast<uint32_t>(std::rand()) % (k + 1);
  const D3DXVECTOR3 a = region.corners[0].Value(), b = region.corners[3].Value();
  const float s = fallSpeed.ScaledValue();
  const D3DXVECTOR4& unit = fallDirection.UnitX();
  const float fi = fadeInTime.ScaledValue(), h = holdTime.ScaledValue(), fo = fadeOutTime.ScaledValue();
  for (uint32_t i = 0; i < count && ParticleCount() < kMaxGeneratorParticles; ++i) {
    // Corners 0 and 3 are taken as opposite corners of the region.
    const float y = RandomFraction() * (b.y - a.y) + a.y;
    const float x = RandomFraction() * (b.x - a.x) + a.x;
    mainParticles.emplace_back(D3DXVECTOR3(x, y, 0));
    GenParticle& star = mainParticles.back();
    star.channels[kOpacityChannel] = 0;
    star.channels[kSpinChannel] = RandomFraction() * 6.2831855f;
    // A star lives fi + h + fo seconds. With fi = 1, h = 2 and fo = 1, its opacity rises over 0 to
    // 1, holds until 3, falls over 3 to 4, and the star then ends.
    star.Add<PAgeConst>(fi + h + fo);
    star.Add<PKinetic>(D3DXVECTOR3(unit.x * s, -unit.y * s, unit.z * s), D3DXVECTOR3(0, 0, 0));
    star.Add<PFade>(kOpacityChannel, 0.0f, fi, 1.0f);
    // Each star turns one way or the other at random, at a rate proportional to the fall speed.
    const float sign = std::rand() % 2 != 0 ? -1.0f : 1.0f;
    star.Add<PSpin>(s * 0.002f * sign);
    star.Add<PFade>(kOpacityChannel, fi + h, fi + h + fo, -1.0f);
  }
}

// Stars go to layers 0 and 2 and trails to layers 1 and 3. Each glow is the sprite's side ×
// glowScale (stored 25 gives 2), and the trails are starSize × trailSize wide.
void DS_FallingStars::WriteSprites(DS_ParticlesObj& object) {
  const uint32_t stars = static_cast<uint32_t>(mainParticles.size());
  const uint32_t trails = static_cast<uint32_t>(trailParticles.size());
  object.SetLayerSize(0, stars);
  object.SetLayerSize(2, stars);
  object.SetLayerSize(1, trails);
  object.SetLayerSize(3, trails);
  const float v = timing.Current()->GetValue();
  const float size = static_cast<float>(starSize.Value());
  const float glow = glowScale.ScaledValue();
  if (object.LockLayer(0) && object.LockLayer(2)) {
    for (uint32_t i = 0; i < stars; ++i) {
      SetRotatedParticleSprite(object, i, mainParticles[i], size, size, v, colourA);
      SetParticleSprite(object, 2, i, mainParticles[i], size * glow, v, colourB);
    }
    object.UnlockLayer(0);
    object.UnlockLayer(2);
  }
  // Trails are written only when there is more than one layer and both trail layers lock.
  if (object.LayerCount() > 1 && object.LockLayer(1) && object.LockLayer(3)) {
    const float trailSide = size * trailSize.ScaledValue();
    for (uint32_t i = 0; i < trails; ++i) {
      SetParticleSprite(object, 1, i, trailParticles[i], trailSide, v, colourA);
      SetParticleSprite(object, 3, i, trailParticles[i], trailSide * glow, v, colourB);
    }
    object.UnlockLayer(1);
    object.UnlockLayer(3);
  }
}

void DS_FallingStars::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  // Stars and trails are drawn into one target and their glows into the other, then the two are
  // composed over the picture beneath.
  DrawTwoTargets(renderer, object, {0, 1}, {3, 2}, true);
}
