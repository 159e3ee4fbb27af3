/*
 * Holds the base particle generator's clock, stored state and trail emission. GeneratorClock turns
 * absolute times into capped, speed-scaled steps, and Advance uses that step to update the main
 * and trail lists. EmitTrailParticles counts trail events against the clock's local time and seeds
 * trail particles along each main particle's path since the last emission. AttachProcesses gives
 * each trail particle its age, fade and drift. Save writes main positions and trail settings
 * before the parent block, and Load reads them back by version.
 */
#include "objects/generators/particle_generator.h"

#include <algorithm>
#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/params/param_archive.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/particles_obj.h"

namespace {

// A stored particle: x, y and depth.
constexpr uint64_t kStoredParticleBytes = 12;

}  // namespace

uint32_t PerSecondCounter::Count(float t, uint32_t most) {
  // Example: at 30 per second with the last count at 0, t = 0.02 gives trunc(0.6) = 0 and the last
  // count stays put. Then t = 0.05 gives trunc(1.5) = 1 and the last count moves to 0.05, dropping
  // the half event.
  const double n = std::trunc(static_cast<double>(ScaledValue()) * (static_cast<double>(t) - lastEvent));
  // A negative count, from time going back, also moves the last count to t; NaN leaves it.
  if (n != 0 && !std::isnan(n)) lastEvent = t;
  if (!(n > 0)) return 0;
  return n >= most ? most : static_cast<uint32_t>(n);
}

void GeneratorClock::Advance(float t, float speedFactor) {
  if (std::isnan(t)) {
    step = 0;
    return;
  }
  // When time goes back the reference is reset, so that step is 0 rather than negative.
  if (lastTime > t) lastTime = t;
  // The 0.2 s cap applies before the speed factor: from 1.0 to 1.5 at factor 2 the step is 0.4.
  step = std::min(t - lastTime, 0.2f) * speedFactor;
  lastTime = t;
  localTime += step;
}

DS_ParticleGenerator::DS_ParticleGenerator() {
  speed.SetScale(0.02f);
  speed.Set(50);
}

bool DS_ParticleGenerator::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ParticleGenerator", kVersion);
  archive->WriteInt(static_cast<int>(mainParticles.size()));
  for (const GenParticle& particle : mainParticles) {
    archive->WriteFloat(particle.position.x);
    archive->WriteFloat(particle.position.y);
    archive->WriteFloat(particle.position.z);
  }
  SaveParam(archive, trailLife);
  SaveParam(archive, trailRate);
  SaveParam(archive, trailSize);
  SaveParam(archive, trailSpeed);
  archive->WriteInt(trailEnabled.Value());
  return DS_ABObj_Constructor::Save(archive);
}

void DS_ParticleGenerator::Load(DS_IOF_Archive& archive, int version) {
  if (version >= 2) {
    int count = 0;
    archive->ReadInt(count);
    // A negative count is never read as particles: the stream is ended first.
    if (count < 0) archive.Stream().End();
    // Each stored particle is the three floats sized by kStoredParticleBytes, passed to
    // ReadCounted with the count.
    ReadCounted(archive.Stream(), count, kStoredParticleBytes, [&](int64_t) {
      D3DXVECTOR3 at(0, 0, 0);
      archive->ReadFloat(at.x);
      archive->ReadFloat(at.y);
      archive->ReadFloat(at.z);
      // Particles past what one generator holds are read, so the stream stays aligned, and
      // dropped.
      if (archive->Ended() || mainParticles.size() >= kMaxGeneratorParticles) return;
      mainParticles.emplace_back();
      // Only the position is set here; the other particle state is whatever emplace_back gives.
      mainParticles.back().position = at;
    });
  }
  if (version >= 3) {
    LoadParam(archive, trailLife);
    LoadParam(archive, trailRate);
    LoadParam(archive, trailSize);
    LoadParam(archive, trailSpeed);
    LoadParam(archive, trailEnabled);
  }
  DS_ABObj_Constructor::Load(archive, archive.ReadParentVersion());
}

DS_ABObj* DS_ParticleGenerator::CreateRenderObject() { return new DS_ParticlesObj(Clone()); }

void DS_ParticleGenerator::StepClock(float time) { clock.Advance(time, speed.ScaledValue()); }

void DS_ParticleGenerator::Advance(float time, DS_ParticlesObj&) {
  StepClock(time);
  // Both lists share one step; trail emission does not happen here.
  UpdateGenParticles(mainParticles, clock.step);
  UpdateGenParticles(trailParticles, clock.step);
}

void DS_ParticleGenerator::AttachProcesses(GenParticle& particle, const GenParticle& parent) {
  // The trail particle starts from the parent's current opacity, and the fade below takes 1 from
  // it over the trail life.
  particle.channels[kOpacityChannel] = parent.channels[kOpacityChannel];
  const float life = trailLife.ScaledValue();
  particle.Add<PAgeConst>(life);
  particle.Add<PFade>(kOpacityChannel, 0.0f, life, -1.0f);
  D3DXVECTOR3 velocity;
  // The speed is a random fraction of the trail speed, in any direction from 0 to 360 degrees.
  RandomVectorInAngleRangeTilted(&velocity, RandomFraction() * trailSpeed.ScaledValue(), 0, 360);
  particle.Add<PKinetic>(velocity, D3DXVECTOR3(0, 0, 0));
}

uint32_t DS_ParticleGenerator::ParticleCount() const {
  return static_cast<uint32_t>(mainParticles.size() + trailParticles.size());
}

void DS_ParticleGenerator::EmitTrailParticles(float localTime) {
  // The counter is read before the enabled check, so its last count keeps moving while trails are
  // off, and turning them on gives no burst. One n serves every parent.
  const uint32_t n = trailRate.Count(localTime, kMaxGeneratorParticles);
  if (trailEnabled.Value() == 0 || n < 1) return;
  for (GenParticle& parent : mainParticles) {
    const D3DXVECTOR3 d = parent.position - parent.start;
    // The cap is checked for each particle, so later parents may get fewer trail particles or
    // none.
    for (uint32_t k = 0; k < n && ParticleCount() < kMaxGeneratorParticles; ++k) {
      // Example: n = 3 places trail particles at 1/4, 1/2 and 3/4 of the way from start to
      // position.
      const float along = static_cast<float>(k + 1) / static_cast<float>(n + 1);
      trailParticles.emplace_back(parent.start + d * along);
      AttachProcesses(trailParticles.back(), parent);
    }
  }
  // Reached only when n is at least 1 and trails are on. Otherwise the starts stay put, and the
  // next segment covers the whole time since.
  for (GenParticle& parent : mainParticles) parent.start = parent.position;
}
