/*
 * Each frame the firework advances the origin clock at the scaled origin speed, steps the spark
 * list (mainParticles) and the trail list (trailParticles) by that clock's step, emits trails at
 * the clock's local time, fires new sparks and writes every particle into two sprite layers.
 * Sparks and trails share one run of sprite slots, with sparks first. DS_FireworkSimple supplies
 * the spark launch and the trail processes, and it stores its own fields ahead of the parent
 * block.
 */
#include "objects/generators/firework.h"

#include "core/math/matrix_routines.h"
#include "core/params/param_archive.h"
#include "core/timing/timing.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/particles_obj.h"

// ---- DS_Firework -------------------------------------------------------------------------

DS_Firework::DS_Firework() {
  trailLife.SetScale(0.01f);
  trailRate.SetScale(2.0f, 1.0f);
  trailSize.SetScale(0.1f);
}

void DS_Firework::BindRenderObject(DS_ParticlesObj& object) {
  DS_StaticGenerator::BindRenderObject(object);
  // After the base has taken the effect: the target is made only for it.
  CreateTarget();
  // Clearing the sparks means that no spark made before this binding is drawn on the new object.
  mainParticles.clear();
  object.SetLayerCount(2);
}

void DS_Firework::Advance(float time, DS_ParticlesObj& object) {
  // The clock moves first, so both updates and the emission use this frame's step and time.
  originClock.Advance(time, originSpeed.ScaledValue());
  UpdateGenParticles(mainParticles, originClock.step);
  UpdateGenParticles(trailParticles, originClock.step);
  EmitTrailParticles(originClock.localTime);
  EmitSparks();
  WriteSprites(object);
}

void DS_Firework::EmitSparks() {
  const QXI_Timing& timeline = *timing.Current();
  const D3DXVECTOR3 at = origin.Value();
  // A nonzero timing kind fires bursts tied to the timeline's cycles.
  if (timing.Value() != 0) {
    const int state = timeline.GetState();
    // One burst goes off per on period; armed stays false until some frame sees the timeline off.
    if (armed && state != kTimelineOff) {
      const float cycle = timeline.GetCycleLength();
      // The cap counts sparks and trails together, so a burst of 50 sparks with only 20 slots free
      // fires 20.
      for (uint32_t i = 0; i < sparkCount.Value() && ParticleCount() < kMaxGeneratorParticles; ++i) {
        mainParticles.emplace_back(at);
        Launch(mainParticles.back(), cycle);
      }
      armed = false;
    }
    if (state == kTimelineOff) armed = true;
    return;
  }
  const float t = originClock.localTime;
  // Without a timeline, one spark is launched per interval; a sparkCount of 5 gives one spark
  // every 0.1 s, each living 0.5 s.
  if (t > nextLaunch && ParticleCount() < kMaxGeneratorParticles) {
    mainParticles.emplace_back(at);
    Launch(mainParticles.back(), 0.5f);
    nextLaunch = 0.5f / static_cast<float>(sparkCount.Value()) + t;
  }
}

void DS_Firework::WriteSprites(DS_ParticlesObj& object) {
  const uint32_t total = ParticleCount();
  object.SetLayerSize(0, total);
  object.SetLayerSize(1, total);
  // Both layers were already sized to the total before they are locked.
  if (!object.LockLayer(0) || !object.LockLayer(1)) return;
  // Sparks are drawn at the timeline's value, while trails are drawn at full opacity.
  const float v = timing.Current()->GetValue();
  const float glow = glowScale.ScaledValue();
  const float side = static_cast<float>(sparkSize.Value());
  // The index runs on from the sparks into the trails, so each particle takes the same slot in
  // both layers.
  uint32_t i = 0;
  const auto write = [&](const GenParticleList& particles, float opacity) {
    for (const GenParticle& particle : particles) {
      SetParticleSprite(object, 0, i, particle, side, opacity, colourA);
      // A raw glowScale of 25 scales to 25·0.04+1 = 2, which gives a glow twice the sprite's side.
      SetParticleSprite(object, 1, i, particle, side * glow, opacity, colourB);
      ++i;
    }
  };
  write(mainParticles, v);
  write(trailParticles, 1.0f);
  object.UnlockLayer(0);
  object.UnlockLayer(1);
}

void DS_Firework::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  DrawTwoTargets(renderer, object, {0}, {1}, false);
}

// ---- DS_FireworkSimple -------------------------------------------------------------------

bool DS_FireworkSimple::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_FireworkSimple", kVersion);
  SaveParam(archive, sparkCount);
  SaveParam(archive, sparkSize);
  SaveParam(archive, launchSpeed);
  SaveParam(archive, glowScale);
  return DS_ParticleOriginGenerator::Save(archive);
}

void DS_FireworkSimple::Load(DS_IOF_Archive& archive, int) {
  archive->ReadUInt(sparkCount.Value());
  archive->ReadUInt(sparkSize.Value());
  LoadParam(archive, launchSpeed);
  LoadParam(archive, glowScale);
  // The parent block comes last, in the same order Save writes it.
  DS_ParticleOriginGenerator::Load(archive, archive.ReadParentVersion());
}

void DS_FireworkSimple::AttachProcesses(GenParticle& particle, const GenParticle&) {
  // The rate r is the inverse of the trail life, so a life of 0.5 gives r = 2.
  const float r = 1 / trailLife.ScaledValue();
  particle.channels[kOpacityChannel] = timing.Current()->GetValue();
  particle.Add<PLifeConst>(r);
  particle.Add<PSteady>(kOpacityChannel, 0.0f, 1.0f, -r);
  // Growth runs at trailSize·r, so the size grows by trailSize over the life of 1/r.
  particle.Add<PSteady>(kSizeChannel, 0.0f, 1.0f, trailSize.ScaledValue() * r);
  D3DXVECTOR3 velocity;
  RandomVectorInAngleRangeTilted(&velocity, RandomFraction() * trailSpeed.ScaledValue(), 0, 360);
  particle.Add<PKinetic>(velocity, D3DXVECTOR3(0, 0, 0));
}

float DS_FireworkSimple::Launch(GenParticle& spark, float life) {
  // The life channel restarts at 0 and rises at 1/life, so a cycle of 2 s gives a rate of 0.5.
  spark.channels[kLifeChannel] = 0;
  spark.channels[kSizeChannel] = 1.0f;
  spark.Add<PLifeConst>(1 / life);
  D3DXVECTOR3 velocity;
  RandomVectorInAngleRangeTilted(&velocity, launchSpeed.ScaledValue(), 0, 360);
  // Gravity acts only along y.
  spark.Add<PKinetic>(velocity, D3DXVECTOR3(0, gravity.ScaledValue(), 0));
  return 0.0f;
}
