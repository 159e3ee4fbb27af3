/*
 * Three brush kinds that animate their stored, hand-painted particles every frame instead of
 * emitting new ones. Bling runs a grow-and-shrink cycle on each particle, driven by a life clock,
 * and restarts any cycle that finishes; it writes each particle into two layers, in colour B and
 * colour A. Twinkling stars step a twinkle process on the size channel and reuse the base sprite
 * writer. The aurora sizes, fades and shifts its sprites along three sine waves, read at each
 * particle's wave channel. Each kind saves its own block before the base brush block, and loads
 * the base with the parent block's version.
 */
#include "objects/generators/air_brush_kinds.h"

#include <cmath>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/particles_obj.h"

namespace {

constexpr int kSizeFactorChannel = 6;
constexpr int kTurnOffsetChannel = 9;
// The wave coordinate of an aurora particle.
constexpr int kWaveChannel = 0;

}  // namespace

// ---- DS_Bling ----------------------------------------------------------------------------

DS_Bling::DS_Bling() {
  // The speeds are scaled by 0.02, so the default of 50 makes both the life clock and the rotation
  // clock run at rate 1.
  blingSpeed.SetScale(0.02f);
  blingSpeed.Set(50);
  rotationSpeed.SetScale(0.02f);
  rotationSpeed.Set(50);
  growTime.Set(100);
  shrinkTime.Set(100);
}

// The fields are written in the order Load reads them; rotation speed and minimum size come last,
// so older blocks can simply end before them.
bool DS_Bling::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_Bling", kVersion);
  SaveParam(archive, blingSpeed);
  SaveParam(archive, shrinkTime);
  SaveParam(archive, growTime);
  SaveParam(archive, rotationSpeed);
  SaveParam(archive, minimumSize);
  return DS_AirBrush::Save(archive);
}

void DS_Bling::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, blingSpeed);
  LoadParam(archive, shrinkTime);
  LoadParam(archive, growTime);
  // A version-1 block stops after the grow time, so its rotation speed and minimum size keep the
  // constructor's values.
  if (version >= 2) {
    LoadParam(archive, rotationSpeed);
    LoadParam(archive, minimumSize);
  }
  // The base brush is read with the version stored in its own parent block, not with this block's
  // version.
  DS_AirBrush::Load(archive, archive.ReadParentVersion());
}

// The cycle's length is l = g + s, and the life channel runs from 0 to 1 at 1/l per second, so
// each phase is placed by its share of l. For example, g = 0.5 and s = 1.5 give l = 2. The size
// then climbs at 2 per second while life is between 0 and 0.25, and falls at 1/1.5 per second
// between 0.25 and 1.
float DS_Bling::AttachBlingProcesses(GenParticle& particle) {
  const float g = growTime.ScaledValue(), s = shrinkTime.ScaledValue(), l = g + s;
  particle.channels[kLifeChannel] = 0;
  // Without a grow time the bling is at full size at once.
  particle.channels[kSizeChannel] = g > 0 ? 0.0f : 1.0f;
  // A cycle of no time would restart every frame with sizes of 1/0.
  if (!(l > 0)) return 0;
  // Life reaches 1 after l seconds of clock steps, which ends the cycle.
  particle.Add<PLifeConst>(1 / l);
  if (g > 0) particle.Add<PSteady>(kSizeChannel, 0.0f, g / l, 1 / g);
  if (s > 0) particle.Add<PSteady>(kSizeChannel, g / l, g / l + s / l, -1 / s);
  return l;
}

// The brush gets two layers and a render target for the joined draw. Each particle is given a
// cycle and stepped forward to a random point r between 0 and l, in ten steps of r/10, so the
// blings do not pulse in step. When l is 0, r is 0 and nothing moves.
void DS_Bling::BindRenderObject(DS_ParticlesObj& object) {
  DS_TexParticleGenerator::BindRenderObject(object);
  object.SetLayerCount(2);
  CreateTarget();
  for (GenParticle& particle : brushParticles) {
    const float r = RandomFraction() * AttachBlingProcesses(particle);
    for (int i = 0; i < 10; ++i) particle.Apply(r * 0.1f);
  }
}

void DS_Bling::Advance(float time, DS_ParticlesObj& object) {
  lifeClock.Advance(time, blingSpeed.ScaledValue());
  rotationClock.Advance(time, rotationSpeed.ScaledValue());
  for (GenParticle& particle : brushParticles) {
    // A particle whose Apply reports it finished has its processes dropped and a new cycle
    // attached from life 0, so every particle loops.
    if (particle.Apply(lifeClock.step)) continue;
    particle.processes.clear();
    AttachBlingProcesses(particle);
  }
  WriteBlings(object);
}

// Both layers are sized to all particles, but only as many as layer 0 reports are written. If
// either lock fails, no sprites are written this frame.
void DS_Bling::WriteBlings(DS_ParticlesObj& object) {
  const uint32_t n = static_cast<uint32_t>(brushParticles.size());
  object.SetLayerSize(0, n);
  object.SetLayerSize(1, n);
  if (!object.LockLayer(0) || !object.LockLayer(1)) return;
  const float m = minimumSize.ScaledValue();
  const float brush = static_cast<float>(brushSize.Value());
  const float timeline = timing.Current()->GetValue();
  for (uint32_t i = 0; i < object.Layer(0).count; ++i) {
    const GenParticle& particle = brushParticles[i];
    D3DXVECTOR3 first, second;
    TurnedAxes(particle.channels[kTurnOffsetChannel] + rotationClock.localTime, first, second);
    const float size =
        ((1 - m) * particle.channels[kSizeChannel] + m) * brush * particle.channels[kSizeFactorChannel];
    SpriteQuad quad;
    MakeOrientedSpriteQuad(quad, particle.position, first, second, size);
    // The opacity weighs the timeline's value by the particle's own opacity, and the same quad
    // goes to slot 0 in colour B and to slot 1 in colour A.
    const float opacity = timeline * particle.channels[kOpacityChannel];
    SetQuadColour(quad, GeneratorColour(colourB, opacity));
    object.SetSprite(0, i, quad);
    SetQuadColour(quad, GeneratorColour(colourA, opacity));
    object.SetSprite(1, i, quad);
  }
  object.UnlockLayer(0);
  object.UnlockLayer(1);
}

void DS_Bling::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  DrawJoinedLayers(1, renderer, object);
  ComposeTarget(renderer);
}

// ---- DS_TwinklingStars -------------------------------------------------------------------

DS_TwinklingStars::DS_TwinklingStars() {
  twinkleSpeed.SetScale(0.01f, 1.0f);
  twinkleSpeed.Set(0);
}

bool DS_TwinklingStars::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_TwinklingStars", kVersion);
  SaveParam(archive, twinkleSpeed);
  return DS_AirBrush::Save(archive);
}

void DS_TwinklingStars::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, twinkleSpeed);
  DS_AirBrush::Load(archive, archive.ReadParentVersion());
}

// The twinkle is attached at binding, on top of any processes the stored particles already carry.
void DS_TwinklingStars::BindRenderObject(DS_ParticlesObj& object) {
  DS_AirBrush::BindRenderObject(object);
  for (GenParticle& particle : brushParticles)
    particle.Add<PTwinkle>(kSizeChannel, 0.0f, particle.channels[kSizeChannel], 0.0f);
}

void DS_TwinklingStars::Advance(float time, DS_ParticlesObj&) {
  // The twinkle speed is scaled as × 0.01 + 1, so a stored 0 runs at rate 1 and a stored 50 runs
  // at rate 1.5.
  twinkleClock.Advance(time, twinkleSpeed.ScaledValue());
  for (GenParticle& particle : brushParticles) particle.Apply(twinkleClock.step);
  WriteSprites();
}

void DS_TwinklingStars::AddParticle(const D3DXVECTOR3& at) {
  // Particles beyond the cap are dropped without notice.
  if (brushParticles.size() >= kMaxObjectSprites) return;
  GenParticle particle(at);
  particle.channels[kSizeChannel] = RandomFraction() * 0.5f + 0.5f;
  particle.Add<PTwinkle>(kSizeChannel, 0.0f, particle.channels[kSizeChannel], 0.0f);
  brushParticles.push_back(std::move(particle));
  WriteSprites();
}

// ---- DS_Aurora ---------------------------------------------------------------------------

AuroraWave::AuroraWave(float amplitudeScale) : amplitude(amplitudeScale, 0.0f, 0) { speed.SetScale(0.03f); }

// The wavelength is at least 1, since it is the stored unsigned value + 1. For example, u = 10
// with a stored wavelength of 9 and a local time of 0 gives sin(1) × amplitude ≈ 0.84 × amplitude.
float AuroraWave::At(float u) const {
  return std::sin(u / wavelength.ScaledValue() + clock.localTime) * amplitude.ScaledValue();
}

bool DS_Aurora::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_Aurora", kVersion);
  SaveParam(archive, height);
  // Each wave is written as speed, amplitude and wavelength, in the fixed order height, opacity,
  // displacement; Load uses the same order.
  for (const AuroraWave* wave : {&heightWave, &opacityWave, &displacementWave}) {
    SaveParam(archive, wave->speed);
    SaveParam(archive, wave->amplitude);
    SaveParam(archive, wave->wavelength);
  }
  SaveParam(archive, direction);
  return DS_AirBrush::Save(archive);
}

void DS_Aurora::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, height);
  for (AuroraWave* wave : {&heightWave, &opacityWave, &displacementWave}) {
    LoadParam(archive, wave->speed);
    LoadParam(archive, wave->amplitude);
    LoadParam(archive, wave->wavelength);
  }
  LoadParam(archive, direction);
  DS_AirBrush::Load(archive, archive.ReadParentVersion());
}

void DS_Aurora::Advance(float time, DS_ParticlesObj& object) {
  // Each wave's clock runs at its own speed, so the three waves travel independently.
  for (AuroraWave* wave : {&heightWave, &opacityWave, &displacementWave})
    wave->clock.Advance(time, wave->speed.ScaledValue());
  WriteWaves(object);
}

void DS_Aurora::WriteWaves(DS_ParticlesObj& object) {
  object.SetLayerSize(0, static_cast<uint32_t>(brushParticles.size()));
  if (!object.LockLayer(0)) return;
  // The direction's degrees become a unit vector in the xy plane, and the displacement wave moves
  // each sprite along it.
  const float a = static_cast<float>(direction.Value()) * kRadiansPerDegree;
  const D3DXVECTOR3 d(std::cos(a), std::sin(a), 0);
  const float brush = static_cast<float>(brushSize.Value()), h = static_cast<float>(height.Value());
  for (uint32_t i = 0; i < object.Layer(0).count; ++i) {
    GenParticle& particle = brushParticles[i];
    const float u = particle.channels[kWaveChannel];
    // Displaced for the write only.
    const D3DXVECTOR3 stored = particle.position;
    particle.position += d * displacementWave.At(u);
    // The height wave swings about 1. A stored amplitude of 50 (0.5) keeps the height between 0.5
    // × h and 1.5 × h, and the opacity wave swings the same way.
    const float ySize = (heightWave.At(u) + 1) * h;
    SetRotatedParticleSprite(object, i, particle, brush, ySize, opacityWave.At(u) + 1, colourA);
    // Restoring the stored place keeps the offsets from piling up from frame to frame.
    particle.position = stored;
  }
  object.UnlockLayer(0);
}

void DS_Aurora::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  DrawJoinedLayers(0, renderer, object);
  ComposeTarget(renderer);
}
