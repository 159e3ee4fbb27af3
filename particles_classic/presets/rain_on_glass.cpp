/*
 * Runs the raindrop system and its per-drop routines. EmitParticles advances the drops, sweeps
 * them for touching pairs with the shared PRA_RainMerge, then lands new drops from the paired
 * emitter. The routines coordinate only through a drop's userWord flags. IPR_RainFall clears
 * kLanding on arrival, and IPR_RainDynamic moves only sliding drops that are neither landing nor
 * merging. PRA_RainMerge sets kMerging and adds IPR_RainMerge, while IPR_RainInteractionRoutine
 * spares landing drops. InitDrop adds the leave routine that Attach builds, so drops should only
 * be made after Attach.
 */
#include "particles_classic/presets/rain_on_glass.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_classic/presets/preset_frame.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/routines/value_routines.h"
#include "player/render/scene_context.h"

namespace {

// A merge caps the combined mass at this value.
constexpr float kMaxMass = 1.3f;
// A sliding drop loses mass only while heavier than this.
constexpr float kLeanMass = 0.7f;

// The merge action carries no per-system data, so one instance serves every rain system.
PRA_RainMerge& SharedMerge() {
  static PRA_RainMerge merge;
  return merge;
}

}  // namespace

// ---- system -------------------------------------------------------------------------------

DS_RainOnGlass::DS_RainOnGlass(const DS_RainOnGlass& other)
    : QXI_ParticleSystemCtrl(other), gravity(other.gravity), direction(other.direction) {
  // Only the quad's corners and the rate are copied; the rest of the emitter keeps its default
  // construction.
  emitter.geometry.quad.CopyCorners(other.emitter.geometry.quad);
  emitter.counter.rate.Set(other.emitter.counter.rate.Value());
}

bool DS_RainOnGlass::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_RainOnGlass", kVersion);
  archive->WriteUInt(emitter.counter.rate.Value());
  WriteMediaQuad(archive, emitter.geometry.quad);
  archive->WriteUInt(gravity.Value());
  archive->WriteUInt(direction.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void DS_RainOnGlass::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, emitter.counter.rate);
  ReadMediaQuad(archive, emitter.geometry.quad);
  LoadParam(archive, gravity);
  // Read raw rather than through LoadParam, so Update is called by hand before the direction is
  // used.
  archive->ReadUInt(direction.Value());
  direction.Update();
  LoadBasePart(archive);
}

void DS_RainOnGlass::Attach(QXI_ParticleSystemMech* owner) {
  params.flags |= ParticleSystemParams::kBareSizeFactor | ParticleSystemParams::kBareOpacityFactor;
  MediaQuad& pane = emitter.geometry.quad;
  // Only when AttachOneBuffer returns a scene does the pane become the whole scene; a kept
  // placement leaves the loaded pane as it is.
  if (const SceneContext* scene = AttachOneBuffer(*this, owner)) {
    const float width = scene->SceneWidth();
    const float height = scene->SceneHeight();
    pane.SetCentered(D3DXVECTOR3(width / 2, height / 2, 0), width, height);
  }
  // Built anew on each Attach and shared by every drop of this system, which all hold the same
  // routine object.
  IPR_RainInteractionRoutine* leave = new IPR_RainInteractionRoutine();
  leave->SetCondition(new PRC_CrossQuad(pane));
  leave->SetAction(new PRA_Die());
  leaveRoutine = DS_SafePtr<InnerParticleRoutine>(leave);
}

ParticleList DS_RainOnGlass::EmitParticles(float step) {
  // Drops are stepped first, so merges are found at their new positions; the drops born below get
  // no step this frame.
  AdvanceParticles(step);
  {
    // A merge's routine, holder and link lie apart from the drops': made among them, they
    // would leave three blocks more at the merged drop's death than a newborn takes, and the
    // newborns after would each take pieces of two dead drops.
    FreeListStorage::Lane mergeLane(&sweep_);
    sweep_.Run(particles, static_cast<float>(params.size.Value()) * 0.45f, SharedMerge());
  }
  const int due = emitter.counter.GetCount(step);
  // LiveRoom bounds the births, so a full list lands none.
  const int room = static_cast<int>(LiveRoom(particles));
  auto setUp = [this](const DS_SafePtr<ClassicParticle>& p) { InitDrop(*p); };
  ParticleList drops = emitter.geometry.CreateParticles(due < room ? due : room, setUp);
  // The new drops go straight into the live list, and the caller gets an empty list back.
  particles.splice(particles.end(), drops);
  return ParticleList();
}

void DS_RainOnGlass::AdvanceParticles(float step) { AdvanceParticleList(particles, step, &held_); }

void DS_RainOnGlass::InitDrop(ClassicParticle& p) {
  // k picks one of four texture cells; k == 0 also makes the drop a sliding one, so about one drop
  // in four slides.
  const int k = std::rand() % 4;
  // The landing point is taken here, before the position is moved back below.
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_RainFall(p.position)), false);
  // While kLanding is set, the dynamics, the merge and the leave check all ignore the drop.
  p.userWord |= kLanding;
  // Opacity starts at 0 and IPR_RainFall fades it in.
  p.values[2] = 0;
  // The drop starts back along the fall direction and flies in to its landing point.
  const D3DXVECTOR4& u = direction.UnitX();
  // Example: size 10 and mass 1 start the drop 100 units back along the direction, a gap it closes
  // in 0.15.
  const float d = static_cast<float>(params.size.Value()) * 10 * p.values[1];
  // The y component is negated here, just as it is for gravity below.
  p.position -= D3DXVECTOR3(u.x * d, -u.y * d, u.z * d);
  const float g = gravity.ScaledValue();
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_RainDynamic(D3DXVECTOR3(u.x * g, -u.y * g, u.z * g))),
               false);
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Color(params.colours, Random01())), true);
  p.AddRoutine(leaveRoutine, false);
  double angle = static_cast<double>(params.startAngle.Value());
  // A sliding drop keeps its mass and is drawn unrotated from cell (0,0). Every other drop gets a
  // mass of 0.5 to 0.8 and a start angle jittered around the set one.
  if (k == 0) {
    p.userWord |= kSliding;
  } else {
    p.values[1] = Random01() * 0.3f + 0.5f;
    // In 64 bits: a jitter near 2^32 must neither wrap the modulus nor overflow 2J + 1.
    const int64_t j = params.startAngleSpread.Value();
    // Example: a spread of 10 gives rand() % 21 - 10, an offset from -10 to 10 degrees.
    angle += static_cast<double>(static_cast<int64_t>(std::rand()) % (2 * j + 1) - j);
  }
  // A scale of 0.5 and these offsets select one quarter of a 2x2 texture.
  static const float kCell[4][2] = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}};
  p.texTransform[0] = 0.5f;
  p.texTransform[1] = 0.5f;
  p.texTransform[2] = kCell[k][0];
  p.texTransform[3] = kCell[k][1];
  D3DXMatrixRotationZ(&p.transform, static_cast<float>(angle) * kPi / 180.0f);
}

// ---- routines ----------------------------------------------------------------------------

bool IPR_RainFall::Apply(float step, ClassicParticle& p) {
  // Each step covers the fraction step/remaining of what is left, so the drop reaches landing as
  // the time runs out. Example: remaining 0.15 and step 0.05 give f = 2/3, closing a third of the
  // gap and of the missing opacity.
  if (step < remaining) {
    const float f = 1 - step / remaining;
    remaining -= step;
    p.position = landing - (landing - p.position) * f;
    p.values[2] = 1 - (1 - p.values[2]) * f;
    return true;
  }
  // Once the time is up the flag clears, and opacity becomes full unless a merge is already fading
  // the drop.
  remaining = 0;
  p.userWord &= ~DS_RainOnGlass::kLanding;
  if (!(p.userWord & DS_RainOnGlass::kMerging)) p.values[2] = 1;
  return true;
}

IPR_RainDynamic::IPR_RainDynamic(const D3DXVECTOR3& g) : g(g) {
  // Friction is drawn from 1 to 20 and the interval from 0.1 to 1.
  friction = Random01() * 19 + 1;
  interval = Random01() * 0.9f + 0.1f;
}

bool IPR_RainDynamic::Apply(float step, ClassicParticle& p) {
  // Landing and merging drops are left to their own routines.
  if (p.userWord & (DS_RainOnGlass::kMerging | DS_RainOnGlass::kLanding)) return true;
  if (!(p.userWord & DS_RainOnGlass::kSliding)) return true;
  const float m = p.values[1];
  // A mass above 1 runs freely under gravity, and a lighter drop moving against gravity stops
  // dead. Otherwise friction / m^3 holds the drop back: friction 10 at mass 0.8 gives about 19.5.
  if (m > 1) {
    p.acceleration = g;
  } else if (D3DXVec3Dot(&p.velocity, &g) < 0) {
    p.acceleration = D3DXVECTOR3(0, 0, 0);
    p.velocity = D3DXVECTOR3(0, 0, 0);
  } else {
    p.acceleration = g - p.velocity * StableRate(friction / (m * m * m), step);
  }
  // A moving drop sheds mass with distance travelled: speed 100 over a step of 0.1 takes off 0.01.
  // The loss stops once the mass is at or below kLeanMass.
  if (m > kLeanMass) p.values[1] = m - D3DXVec3Length(&p.velocity) * step * 0.001f;
  // A new friction and interval are drawn after each interval, so a held-back drop moves in fits
  // and starts.
  if (elapsed > interval) {
    lastPosition = p.position;
    friction = Random01() * 19 + 1;
    interval = Random01() * 0.9f + 0.1f;
    elapsed = 0;
  } else {
    elapsed += step;
  }
  return true;
}

bool IPR_RainMerge::Apply(float step, ClassicParticle& p) {
  ClassicParticle& t = *target;
  // A merge with no time left is complete: a step of 0 must not divide 0 by 0.
  if (remaining > 0 && step <= remaining) {
    // Same scheme as the landing: the drop closes the fraction step/remaining of its gap to the
    // target while its opacity is scaled down towards 0.
    const float f = 1 - step / remaining;
    remaining -= step;
    p.values[2] *= f;
    p.position = t.position - (t.position - p.position) * f;
    return true;
  }
  // Volumes add as mass cubed. Masses 1.0 and 0.8 give cbrt(1.512) ≈ 1.148, which is under the 1.3
  // cap.
  const float volume = t.values[1] * t.values[1] * t.values[1] + p.values[1] * p.values[1] * p.values[1];
  const float mass = std::cbrt(volume);
  t.values[1] = mass < kMaxMass ? mass : kMaxMass;
  // A target that was not sliding becomes a sliding drop, with a sliding drop's look: texture cell
  // (0,0) and no rotation.
  if (!(t.userWord & DS_RainOnGlass::kSliding)) {
    t.userWord |= DS_RainOnGlass::kSliding;
    t.texTransform[0] = 0.5f;
    t.texTransform[1] = 0.5f;
    t.texTransform[2] = 0;
    t.texTransform[3] = 0;
    D3DXMatrixIdentity(&t.transform);
  }
  return false;
}

bool IPR_RainInteractionRoutine::Apply(float step, ClassicParticle& p) {
  // A landing drop starts moved back along the fall direction, possibly off the pane, and the
  // check would end it before it lands.
  if (p.userWord & DS_RainOnGlass::kLanding) return true;
  return IPR_InteractionRoutine::Apply(step, p);
}

bool PRA_RainMerge::Perform(ClassicParticle& a, DS_SafePtr<ClassicParticle>& b) {
  const uint32_t busy = DS_RainOnGlass::kMerging | DS_RainOnGlass::kLanding;
  if (a.userWord & busy) return false;
  if (b->userWord & busy) return true;
  // The drop takes the merge routine aimed at b and stops where it is; from now on kMerging makes
  // its own dynamics skip it.
  a.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_RainMerge(b)), false);
  a.userWord |= DS_RainOnGlass::kMerging;
  a.velocity = D3DXVECTOR3(0, 0, 0);
  a.acceleration = D3DXVECTOR3(0, 0, 0);
  return false;
}
