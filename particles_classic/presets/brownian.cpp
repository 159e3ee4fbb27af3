/*
 * Drives a fixed crowd of wandering particles and, for the firefly, a trail behind them.
 * QXI_BrownAnimation keeps its own clock and fills its rectangle in Populate. Each particle gets
 * an IPR_Brownian that reads the owner's scales on every Apply, so those scales must outlive the
 * particles. QXI_Firefly adds a tracer that follows the moved wanderers into buffer 0, moves the
 * wanderers to buffer 1 and draws the trail first.
 */
#include "particles_classic/presets/brownian.h"

#include "core/math/matrix_routines.h"
#include "core/params/param_archive.h"
#include "particles_classic/presets/preset_frame.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/render/ab_render.h"
#include "player/render/scene_context.h"

namespace {

// A heading at cruising speed: the length is drawn first, then the angle.
D3DXVECTOR3 CruisingVelocity() {
  D3DXVECTOR3 v;
  // The length is uniform in 75 to 100 and the angle anywhere in a full turn.
  RandomVectorInAngleRange(&v, Random01() * 25 + 75, 0.0f, 360.0f);
  return v;
}

}  // namespace

// ---- wandering -------------------------------------------------------------------------------

IPR_Brownian::IPR_Brownian(const MediaQuad& area, const UINTSclaleTo<float>& stepScale,
                           const UINTSclaleTo<float>& turnRate, const UINTSclaleTo<float>& turnTime)
    : area(&area),
      stepScale(&stepScale),
      turnRate(&turnRate),
      turnTime(&turnTime),
      velocity(CruisingVelocity()) {
  // untilTurn has no initialiser, so it must be drawn here before the first Apply counts it down.
  DrawUntilTurn();
}

void IPR_Brownian::DrawUntilTurn() {
  const float f = turnRate->ScaledValue();
  // The wait is uniform in [0.5/f, 1.5/f] seconds and averages 1/f; with f = 2 it falls between
  // 0.25 and 0.75.
  untilTurn = Random01() * (1.5f / f - 0.5f / f) + 0.5f / f;
}

void IPR_Brownian::EaseTowards(const D3DXVECTOR3& target) {
  const float t = turnTime->ScaledValue();
  // This constant acceleration brings velocity to target in exactly t seconds: going from
  // (100,0,0) to (0,100,0) over t = 2 gives (-50,50,0).
  acceleration = (target - velocity) / t;
  accelTime = t;
}

bool IPR_Brownian::Apply(float dt, ClassicParticle& p) {
  const D3DXVECTOR3& c0 = area->corners[0].Value();
  const D3DXVECTOR3& c3 = area->corners[3].Value();
  const D3DXVECTOR3& x = p.position;
  // Corner 0 is taken as the low x and y and corner 3 as the high, with z ignored. An outside
  // particle already easing home is not re-aimed; once that ease has run out it is aimed at the
  // centre again at speed 100.
  if (c0.x <= x.x && x.x <= c3.x && c0.y <= x.y && x.y <= c3.y) {
    inside = 1;
  } else if (!(inside == 0 && acceleration != D3DXVECTOR3(0, 0, 0))) {
    // Steer home, and hold that course until back inside.
    const D3DXVECTOR3 toCentre = D3DXVECTOR3((c0.x + c3.x) / 2, (c0.y + c3.y) / 2, 0) - x;
    const float length = D3DXVec3Length(&toCentre);
    // At the exact centre the target is zero, so the particle eases to a stop without dividing by
    // zero.
    EaseTowards(length > 0 ? toCentre * (100 / length) : D3DXVECTOR3(0, 0, 0));
    inside = 0;
  }
  untilTurn -= dt;
  if (untilTurn < 0) {
    DrawUntilTurn();
    // The wait is redrawn even outside, but a new heading is chosen only inside, so the homing
    // course runs undisturbed.
    if (inside == 1) EaseTowards(CruisingVelocity());
  }
  accelTime -= dt;
  if (accelTime < 0) {
    acceleration = D3DXVECTOR3(0, 0, 0);
    accelTime = 0;
  }
  // Position must use the velocity from before this step, so this comes before the velocity
  // update; stepScale shrinks the distance moved, not the stored velocity.
  p.position += (velocity * dt + acceleration * (0.5f * dt * dt)) * stepScale->ScaledValue();
  velocity += acceleration * dt;
  return true;
}

// ---- animation -------------------------------------------------------------------------------

QXI_BrownAnimation::QXI_BrownAnimation() {
  timeSpeed.SetScale(0.01f);
  timeSpeed.Set(100);
}

QXI_BrownAnimation::QXI_BrownAnimation(const QXI_BrownAnimation& other)
    : QXI_ParticleSystemCtrl(other),
      count(other.count),
      stepScale(other.stepScale),
      turnRate(other.turnRate),
      turnTime(other.turnTime),
      timeSpeed(other.timeSpeed),
      lastTime(other.lastTime),
      step(other.step),
      totalTime(other.totalTime) {
  // area is default-built; only its quad's corners come from other.
  area.quad.CopyCorners(other.area.quad);
}

bool QXI_BrownAnimation::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_BrownAnimation", kVersion);
  archive->WriteUInt(count.Value());
  archive->WriteUInt(stepScale.Value());
  archive->WriteUInt(turnRate.Value());
  archive->WriteUInt(turnTime.Value());
  WriteMediaQuad(archive, area.quad);
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_BrownAnimation::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(count.Value());
  LoadParam(archive, stepScale);
  LoadParam(archive, turnRate);
  LoadParam(archive, turnTime);
  ReadMediaQuad(archive, area.quad);
  LoadBasePart(archive);
}

void QXI_BrownAnimation::Attach(QXI_ParticleSystemMech* owner) {
  // Without a scene the area keeps its corners; Populate runs either way.
  if (const SceneContext* scene = AttachOneBuffer(*this, owner)) {
    const float width = scene->SceneWidth();
    const float height = scene->SceneHeight();
    area.quad.SetCentered(D3DXVECTOR3(width / 2, height / 2, 0), width, height);
  }
  Populate();
}

void QXI_BrownAnimation::Populate() {
  // With count 50, a list of 80 loses 30 from the back and a list of 20 gains 30.
  const size_t wanted = count.Value() < kMaxLiveParticles ? count.Value() : kMaxLiveParticles;
  while (particles.size() > wanted) particles.pop_back();
  auto setUp = [this](const DS_SafePtr<ClassicParticle>& p) {
    p->AddRoutine(
        DS_SafePtr<InnerParticleRoutine>(new IPR_Brownian(area.quad, stepScale, turnRate, turnTime)), false);
  };
  ParticleList born = area.CreateParticles(static_cast<int>(wanted - particles.size()), setUp);
  particles.splice(particles.end(), born);
}

float QXI_BrownAnimation::WandererWidth() const {
  if (params.textureSets.empty()) return 0.0f;
  // size counts as a percent: size 50 on a first image 64 wide gives 32.
  return static_cast<float>(params.size.Value()) * 0.01f *
         static_cast<float>(params.textureSets.front().imageWidth);
}

void QXI_BrownAnimation::AdvanceClock(float time) {
  // A time earlier than the last one gives a step of 0, not a negative one.
  if (lastTime > time) lastTime = time;
  step = time - lastTime;
  lastTime = time;
  // The cap applies before timeSpeed, so a 1.5 s gap at a scaled speed of 2 moves 0.4.
  if (step > 0.2f) step = 0.2f;
  step *= timeSpeed.ScaledValue();
  totalTime += step;
}

void QXI_BrownAnimation::Update(float time) {
  AdvanceClock(time);
  AdvanceParticleList(particles, step);
  if (mech) params.BuildParticleQuads(particles, *mech, 0, WandererWidth());
}

// ---- firefly ---------------------------------------------------------------------------------

bool QXI_Firefly::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_Firefly", kVersion);
  // The tracer's block is written before the base data, and Load reads them in that same order.
  tracer.Save(archive);
  return QXI_BrownAnimation::Save(archive);
}

void QXI_Firefly::Load(DS_IOF_Archive& archive, int version) {
  tracer.Load(archive);
  LoadParentPart(archive, [&](int baseVersion) { QXI_BrownAnimation::Load(archive, baseVersion); });
  if (version < 2 && !archive->Ended()) SplitLegacyBlock();
}

void QXI_Firefly::SplitLegacyBlock() {
  std::vector<DS_ImageFileLink>& links = params.images.Value().imageLinks;
  std::vector<DS_ImageFileLink> trail, kept;
  // Links past the second are dropped: given three, the trail gets the first and the wanderers the
  // second.
  if (links.size() > 0) trail.push_back(links[0]);
  if (links.size() > 1) kept.push_back(links[1]);
  tracer.params.images.Value() = DS_NamedFileLinkData(trail);
  links = kept;
  const ColorListParams& own = params.colours;
  ColorListParams& theirs = tracer.params.colours;
  theirs.mode.Value() = own.mode.Value();
  theirs.positionSource.Value() = own.positionSource.Value();
  theirs.colours.Value() = own.colours.Value();
  theirs.transparency.Set(own.transparency.Value());
  tracer.params.effect.Set(params.effect.Value());
}

int QXI_Firefly::NeedsBackground() const {
  return (tracer.params.GlowReadsBackground() ? 1 : 0) + (params.GlowReadsBackground() ? 1 : 0);
}

void QXI_Firefly::Attach(QXI_ParticleSystemMech* owner) {
  tracer.params.LoadTextures();
  tracer.params.LoadEffect();
  QXI_BrownAnimation::Attach(owner);
  // This runs after the base attach has set up its one buffer, and it grows that to two.
  if (owner) owner->ResizeBuffers(2);
}

void QXI_Firefly::Update(float time) {
  // Both blocks advance on the raw time, while the motion uses the clamped, scaled step.
  params.AdvanceTime(time);
  tracer.params.AdvanceTime(time);
  AdvanceClock(time);
  AdvanceParticleList(particles, step);
  const float a = WandererWidth();
  if (mech) params.BuildParticleQuads(particles, *mech, 1, a);
  // The tracer reads the positions just moved, so it must run after AdvanceParticleList.
  tracer.Step(particles, a, step);
  if (mech) tracer.params.BuildParticleQuads(tracer.particles, *mech, 0);
}

void QXI_Firefly::Draw(DS_ABRender& renderer, int& pass) {
  if (!mech) return;
  // The trail's pass says more follow only when the wanderers take one too.
  const bool wanderersPass = params.GlowReadsBackground();
  if (tracer.params.GlowReadsBackground()) renderer.PassControl(pass, wanderersPass);
  tracer.params.DrawParticles(*mech, 0, renderer);
  if (wanderersPass) renderer.PassControl(pass, false);
  params.DrawParticles(*mech, 1, renderer);
}
