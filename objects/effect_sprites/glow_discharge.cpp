/*
 * Draws a bolt between two points as a chain of sprites, one sprite per segment. It keeps two
 * shapes of the chain: boltA is where the morph starts and boltB is its target. PrepareDraw runs
 * once per update, resets the segment counter and builds a new target when one is due.
 * UpdateParticle is then called for each sprite in turn, takes the next segment and places the
 * sprite between the two shapes. Save and Load use a single fixed field order.
 */
#include "objects/effect_sprites/glow_discharge.h"

#include <cstdlib>
#include <utility>

#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "objects/sprites/sprite_particle.h"

namespace {

constexpr int32_t kBoltPicture = 95;
constexpr int32_t kPlainBoltPicture = 98;
// This is the rebuild interval, in seconds of the frame clock.
constexpr float kRebuildInterval = 0.1f;

}  // namespace

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
  effect.Set(FileLinkKey{L"assetpak.dll", 97});
  size.Set(50);
  blendMode.Set(1);
  colour.Set(0x00FFFFCC);
  glowColour.Set(0x00FF9900);
}

bool DS_DischargeFXConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_DischargeFXConstructor", kVersion);
  // Each point is written as three floats, p0 first and then p1, in the same order Load reads them
  // back.
  for (const DX_SmartPnt* point : {&p0, &p1}) {
    const D3DXVECTOR3& p = point->Value();
    archive->WriteFloat(p.x);
    archive->WriteFloat(p.y);
    archive->WriteFloat(p.z);
  }
  archive->WriteUInt(jitter.Value());
  archive->WriteLong(style.Value());
  archive->WriteUInt(flicker.Value());
  archive->WriteUInt(morphSpeed.Value());
  return DS_GlowEffectCtrl::Save(archive);
}

void DS_DischargeFXConstructor::Load(DS_IOF_Archive& archive, int) {
  for (DX_SmartPnt* point : {&p0, &p1}) {
    D3DXVECTOR3& p = point->Value();
    archive->ReadFloat(p.x);
    archive->ReadFloat(p.y);
    archive->ReadFloat(p.z);
  }
  LoadParam(archive, jitter);
  ReadLongValue(archive, style.Value());
  LoadParam(archive, flicker);
  LoadParam(archive, morphSpeed);
  DS_GlowEffectCtrl::Load(archive, archive.ReadParentVersion());
}

// Clearing the frame clock together with rebuildTime keeps the interval test comparing values from
// the same clock.
void DS_DischargeFXConstructor::Restart() {
  DS_GlowEffectCtrl::Restart();
  rebuildTime = 0;
  frameStep = lastFrameInput = frameTime = 0;
}

void DS_DischargeFXConstructor::AcquireEffect() {
  DS_FXParticleSystemCtrl::AcquireEffect();
  // The picture is chosen from the style on every acquisition, before AcquireTextures reads it.
  image.Set(FileLinkKey{L"assetpak.dll", style.Value() != 0 ? kBoltPicture : kPlainBoltPicture});
  AcquireTextures();
  if (keepId) return;
  p0.Set(D3DXVECTOR3(100, 100, 0));
  // The end point is 100 units in from the scaled scene size. For example, an 800 × 600 scene with
  // factors of 1 gives (700, 500).
  p1.Set(D3DXVECTOR3(SceneWidth() * viewRight - 100, SceneHeight() * viewBottom - 100, 0));
  keepId = true;
}

void DS_DischargeFXConstructor::FitBolts() {
  // A negative sprite count is treated as 0.
  const size_t n = static_cast<size_t>(GetParticleCount() > 0 ? GetParticleCount() : 0);
  if (boltA.size() == n && boltB.size() == n && builtFrom == p0.Value() && builtTo == p1.Value()) return;
  builtFrom = p0.Value();
  builtTo = p1.Value();
  // Both shapes are rebuilt from scratch on independent random draws, so the start and the target
  // differ.
  boltA.assign(n, BoltSegment());
  boltB.assign(n, BoltSegment());
  BuildBolt(boltA);
  BuildBolt(boltB);
}

// Walks from p0 and splits the remaining distance evenly among the segments still to place: the
// length is |p1 − p| / (n − k). For example, from (0,0) to (100,0) with 4 segments and no jitter,
// every segment is 25 long. The last segment gets no jitter, and its length is the whole remaining
// distance.
void DS_DischargeFXConstructor::BuildBolt(std::vector<BoltSegment>& bolt) const {
  const float n = static_cast<float>(bolt.size());
  const float j = jitter.ScaledValue();
  D3DXVECTOR3 p = p0.Value();
  const D3DXVECTOR3 delta = p1.Value() - p0.Value();
  // The normal is perpendicular to p1 − p0 in the xy plane, and every segment shares it. For
  // example, (100,0) gives (0,−1).
  D3DXVECTOR3 normal(delta.y, -delta.x, 0);
  D3DXVec3Normalize(&normal, &normal);
  for (size_t k = 0; k < bolt.size(); ++k) {
    D3DXVECTOR3 d = p1.Value() - p;
    // Because k is less than n, the divisor is always at least 1.
    const float length = D3DXVec3Length(&d) / (n - static_cast<float>(k));
    if (k + 1 != bolt.size()) {
      const float r1 = RandomInRange(-j, j);
      const float r2 = RandomInRange(-j, j);
      // Each component is sheared by a random fraction of the other component, up to plus or minus
      // the scaled jitter.
      d = D3DXVECTOR3(d.x + r1 * d.y, d.y + r2 * d.x, 2 * d.z);
    }
    BoltSegment& segment = bolt[k];
    D3DXVec3Normalize(&segment.direction, &d);
    const D3DXVECTOR3 next = p + segment.direction * length;
    // End points that are not finite, or too far apart for a float, give no bolt.
    segment.direction = FiniteOrZero(segment.direction);
    segment.normal = FiniteOrZero(normal);
    segment.centre = FiniteOrZero((p + next) * 0.5f);
    segment.length = FiniteOrZero(length);
    p = next;
  }
}

// Making a sprite refits both shapes, in case the sprite count has changed.
void DS_DischargeFXConstructor::InitParticle(SpriteParticle&) { FitBolts(); }

void DS_DischargeFXConstructor::PrepareDraw() {
  // The counter restarts so that the UpdateParticle calls that follow number the sprites from 0.
  segment = 0;
  FitBolts();
  // For example, a frame time of 0.35 with a rebuild time of 0.2 gives 0.15, which is over 0.1, so
  // a new target is built.
  if (frameTime - rebuildTime > kRebuildInterval) {
    rebuildTime = frameTime;
    rebuilt = 1;
    // The old target becomes the new start, so the shape carries on from where the last morph was
    // heading.
    boltA = boltB;
    BuildBolt(boltB);
  } else {
    rebuilt = 0;
  }
}

void DS_DischargeFXConstructor::UpdateParticle(SpriteParticle& sprite) {
  const uint32_t i = segment++;
  // A sprite with no matching segment keeps its previous state.
  if (i >= boltA.size() || i >= boltB.size()) return;
  // lambda grows from 0 after each rebuild and has no upper clamp. For example, a scaled speed of
  // 5 at 0.06 s after a rebuild gives 0.3, which places the sprite 30% of the way from a to b.
  const float lambda = (frameTime - rebuildTime) * morphSpeed.ScaledValue();
  const BoltSegment& a = boltA[i];
  const BoltSegment& b = boltB[i];
  sprite.position = a.centre + (b.centre - a.centre) * lambda;
  sprite.axisU = a.direction + (b.direction - a.direction) * lambda;
  sprite.axisV = a.normal + (b.normal - a.normal) * lambda;
  // The half width is half the interpolated segment length, while the half height comes from the
  // size.
  sprite.halfWidth = (a.length + (b.length - a.length) * lambda) * 0.5f;
  sprite.halfHeight = static_cast<float>(size.Value()) * 0.5f;
  sprite.drift0 = sprite.drift1 = sprite.vx = sprite.vy = sprite.lateral = 0;

  // With the default stored value of 100, the interval is 0.1 − 0.1 = 0, so the halves switch
  // whenever the clock has moved. A stored value of 50 gives 0.05 s.
  if (lastFrameInput - sprite.timer > flicker.ScaledValue()) {
    sprite.timer = lastFrameInput;
    // One random bit picks the upper or lower half of the texture, and a second bit may flip it
    // vertically.
    const bool upper = (std::rand() & 1) != 0;
    sprite.texRect.vMinus = upper ? 0.0f : 0.5f;
    sprite.texRect.vPlus = upper ? 0.5f : 1.0f;
    if (std::rand() & 1) std::swap(sprite.texRect.vMinus, sprite.texRect.vPlus);
  }
  // Inner segment ends use the u range from 0.195 to 0.805. Only the first segment starts at u = 0
  // and only the last ends at u = 1.
  sprite.texRect.uMinus = i == 0 ? 0.0f : 0.195f;
  sprite.texRect.uPlus = i + 1 == boltA.size() ? 1.0f : 0.805f;
  sprite.Recolour(*this);
}
