/*
 * Places one sprite at its rectangle's centre, turned by the rotation angle, then resets the
 * rectangle's edges to the turned sprite's bounding box, which the hit test and view quad use. The
 * flower leans its sprite about one end through the rotation matrix set at placement, so placement
 * must come before its updates. The discharge only picks strip frames at random.
 */
#include "objects/sprite_family/stat_obj.h"

#include <cmath>
#include <cstdlib>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "objects/sprite_family/sway.h"
#include "objects/sprites/sprite_particle.h"
#include "player/document/scene_frame.h"
#include "player/render/scene_context.h"

// ---- DS_StatObjConstructor ---------------------------------------------------------------

bool DS_StatObjConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_StatObjConstructor", kVersion);
  WriteMediaRectangle(archive, rect);
  archive->WriteUInt(rotationAngle.Value());
  return DS_BaseSpriteProp::Save(archive);
}

void DS_StatObjConstructor::Load(DS_IOF_Archive& archive, int version) {
  ReadMediaRectangle(archive, rect);
  archive->ReadUInt(rotationAngle.Value());
  // Versions before 2 stored the two flips here; later versions store none.
  if (version < 2) {
    ReadLongValue(archive, flipVertical.Value());
    ReadLongValue(archive, flipHorizontal.Value());
  }
  DS_BaseSpriteProp::Load(archive, archive.ReadParentVersion());
}

DS_ABObj* DS_StatObjConstructor::CreateRenderObject() {
  if (!keepId) {
    // This runs once: after keepId is set, later calls keep the placement.
    rect.centreX.Value() = GetCurrentSceneFrame().width / 2;
    rect.centreY.Value() = GetCurrentSceneFrame().height / 2;
    keepId = true;
  }
  return DS_ParticleSystemCtrl::CreateRenderObject();
}

void DS_StatObjConstructor::GetViewQuad(QuadCorners& quad) const { SetQuadEdges(quad, rect); }

bool DS_StatObjConstructor::HitTest(float x, float y) { return ContainsScreenPoint(rect, x, y); }

void DS_StatObjConstructor::InitParticle(SpriteParticle& sprite) {
  const float x = static_cast<float>(rect.centreX.Value());
  const float y = static_cast<float>(rect.centreY.Value());
  sprite.position.x = x;
  sprite.position.y = y;
  sprite.Resize(*this);
  sprite.Recolour(*this);
  // The negated angle in radians is kept in the member so the flower's updates reuse it. Example:
  // 90 degrees give axisU (0, -1) and axisV (1, 0).
  D3DXMatrixRotationZ(&rotation, static_cast<float>(rotationAngle.Value()) * (-kPi / 180));
  const D3DXVECTOR3 across(1, 0, 0), up(0, 1, 0);
  D3DXVec3TransformCoord(&sprite.axisU, &across, &rotation);
  D3DXVec3TransformCoord(&sprite.axisV, &up, &rotation);
  const D3DXVECTOR3& ax = sprite.axisU;
  const D3DXVECTOR3& ay = sprite.axisV;
  const float hw = sprite.halfWidth, hh = sprite.halfHeight;
  // Half extents of the turned box are |hw*ax.x| + |hh*ay.x| across and |hh*ay.y| + |hw*ax.y|
  // down. Example: hw 50 and hh 20 at 90 degrees give x ± 20 and y ± 50.
  rect.left.Set(TruncateToInt(x - std::fabs(hw * ax.x) - std::fabs(hh * ay.x)));
  rect.right.Set(TruncateToInt(x + std::fabs(hw * ax.x) + std::fabs(hh * ay.x)));
  rect.top.Set(TruncateToInt(y - std::fabs(hh * ay.y) - std::fabs(hw * ax.y)));
  rect.bottom.Set(TruncateToInt(y + std::fabs(hh * ay.y) + std::fabs(hw * ax.y)));
}

// ---- DS_FlowerConstructor ----------------------------------------------------------------

DS_FlowerConstructor::DS_FlowerConstructor() {
  timing.flags |= 1;
  category = 6;
  timing.applyMode.Set(2);
}

bool DS_FlowerConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_FlowerConstructor", kVersion);
  archive->WriteFloat(swayAmplitude);
  return DS_StatObjConstructor::Save(archive);
}

void DS_FlowerConstructor::Load(DS_IOF_Archive& archive, int) {
  archive->ReadFloat(swayAmplitude);
  DS_StatObjConstructor::Load(archive, archive.ReadParentVersion());
}

void DS_FlowerConstructor::UpdateParticle(SpriteParticle& sprite) {
  const float t = SwaySlope(AnimTime() + sprite.phase, swayAmplitude);
  const D3DXVECTOR3 stem(t, 1, 0);
  // axisV = R(t, 1) = t*axisU + R(0, 1), so shifting the centre by -halfHeight*t along axisU keeps
  // the end halfHeight along axisV where it was at placement.
  D3DXVec3TransformCoord(&sprite.axisV, &stem, &rotation);
  const D3DXVECTOR3& ax = sprite.axisU;
  sprite.position.x = static_cast<float>(rect.centreX.Value()) - ax.x * sprite.halfHeight * t;
  sprite.position.y = static_cast<float>(rect.centreY.Value()) - ax.y * sprite.halfHeight * t;
}

// ---- DS_DischargeConstructor -------------------------------------------------------------

bool DS_DischargeConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_DischargeConstructor", kVersion);
  return DS_StatObjConstructor::Save(archive);
}

void DS_DischargeConstructor::Load(DS_IOF_Archive& archive, int) {
  DS_StatObjConstructor::Load(archive, archive.ReadParentVersion());
}

unsigned DS_DischargeConstructor::NextFrame(unsigned index) {
  const uint32_t frames = StripFrames();
  if (frames < 2) return 0;
  unsigned frame = index;
  while (frame == index) frame = static_cast<unsigned>(std::rand()) % frames;
  return frame;
}
