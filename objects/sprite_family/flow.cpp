/*
 * Streams sprites along the direction vector d and the sideways axis e that UpdateFlowVectors
 * derives from angle and flowSpeed, then tries the four edge controls in order. Save and Load walk
 * the same field order, with the flow block ahead of the base block. Rain reuses the whole update
 * but swaps its pulse with an edge-fade factor around it, so the edges fade that factor instead.
 */
#include "objects/sprite_family/flow.h"

#include <cstdlib>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "objects/sprites/sprite_particle.h"

// ---- DS_FlowConstructor ------------------------------------------------------------------

DS_FlowConstructor::DS_FlowConstructor() {
  timing.flags |= 1;
  category = 1;
  particleEventFlag = 0;
  BindAngle();
}

// bindings_ is left out of this list, so its own initializer ties it to this copy and not to the
// source, and BindAngle then registers the binding anew.
DS_FlowConstructor::DS_FlowConstructor(const DS_FlowConstructor& other)
    : DS_ParticleSystemCtrl(other),
      angle(other.angle),
      lateralAmplitude(other.lateralAmplitude),
      lateralRate(other.lateralRate),
      flowSpeed(other.flowSpeed),
      orientationMode(other.orientationMode),
      edges{other.edges[0], other.edges[1], other.edges[2], other.edges[3]},
      flowMatrix(other.flowMatrix),
      direction(other.direction),
      lateralAxis(other.lateralAxis) {
  BindAngle();
}

void DS_FlowConstructor::BindAngle() {
  bindings_.BindValue(&DS_FlowConstructor::UpdateFlowVectors, &angle);
  for (int k = 0; k < 4; ++k) edges[k].SetEdge(k);
}

// Load must read in this order: angle, the two lateral values, speed, mode, the four edges, then
// the base block.
bool DS_FlowConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_FlowConstructor", kVersion);
  archive->WriteUInt(angle.Value());
  archive->WriteUInt(lateralAmplitude.Value());
  archive->WriteUInt(lateralRate.Value());
  archive->WriteFloat(flowSpeed);
  archive->WriteLong(orientationMode.Value());
  for (DS_BoundControl& edge : edges) edge.Save(archive);
  return DS_BaseSpriteProp::Save(archive);
}

void DS_FlowConstructor::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(angle.Value());
  LoadParam(archive, lateralAmplitude);
  LoadParam(archive, lateralRate);
  archive->ReadFloat(flowSpeed);
  // Version 2 kept only a turned flag, so any nonzero value loads as mode 1 (a stored 5 becomes
  // 1). Versions 0 and 1 leave the current mode as it is.
  if (version == 2) {
    int turned = 0;
    ReadLongValue(archive, turned);
    orientationMode.Value() = turned != 0 ? 1 : 0;
  } else if (version >= 3) {
    ReadLongValue(archive, orientationMode.Value());
  }
  if (version >= 4) {
    for (DS_BoundControl& edge : edges) {
      archive.ReadParentVersion();
      edge.Load(archive);
    }
  }
  DS_BaseSpriteProp::Load(archive, archive.ReadParentVersion());
}

void DS_FlowConstructor::UpdateFlowVectors(unsigned int degrees) {
  // Example: degrees 270 give a turn of pi/2, so d = (0, speed) and e = (-1, 0). direction takes
  // flowSpeed as it is at this call, so a later change of speed shows only after the next call.
  D3DXMatrixRotationZ(&flowMatrix, (360.0f - static_cast<float>(degrees)) * kPi / 180.0f);
  const D3DXVECTOR4 along(flowSpeed, 0, 0, 0), across(0, 1, 0, 0);
  D3DXVec4Transform(&direction, &along, &flowMatrix);
  D3DXVec4Transform(&lateralAxis, &across, &flowMatrix);
}

int DS_FlowConstructor::GetParticleCount() const {
  const int n = DS_BaseSpriteProp::GetParticleCount();
  if (timing.applyMode.Value() != 0 || n < 2) return n;
  // Example: 10 sprites and a timeline value of 0.35 give 3.5, truncated to 3.
  return TruncateToInt(static_cast<float>(n) * timing.Current()->GetValue());
}

void DS_FlowConstructor::Orient(SpriteParticle& sprite) const {
  const D3DXVECTOR3 across(1, 0, 0), up(0, 1, 0);
  switch (orientationMode.Value()) {
    case 0:
      sprite.axisU = across;
      sprite.axisV = up;
      break;
    case 1:
      D3DXVec3TransformCoord(&sprite.axisU, &across, &flowMatrix);
      D3DXVec3TransformCoord(&sprite.axisV, &up, &flowMatrix);
      break;
    default:
      break;
  }
}

void DS_FlowConstructor::InitParticle(SpriteParticle& sprite) {
  // Placed anew, the sprite is free: no edge holds, freezes or brings it back.
  sprite.holder = -1;
  sprite.reentry = 0;
  sprite.frozen = 0;
  sprite.drift0 = sprite.drift1 = 1;
  sprite.vx = sprite.vy = 0;
  sprite.lateral = RandomInRange(-1, 1);
  sprite.position = RandomPointInView();
  sprite.Resize(*this);
  sprite.Recolour(*this);
  Orient(sprite);
}

void DS_FlowConstructor::UpdateParticle(SpriteParticle& sprite) {
  const float a = lateralAmplitude.ScaledValue();
  // Example: d = (0, 2000), e = (-1, 0), lateral 0.5, a = 3 and scale 1 give vx = -1.5 and vy =
  // 2000.
  const float vx = (direction.x * sprite.drift0 + lateralAxis.x * sprite.lateral * a) * sprite.scale;
  const float vy = (direction.y * sprite.drift1 + lateralAxis.y * sprite.lateral * a) * sprite.scale;
  if (sprite.frozen == 0) sprite.Move(vx, vy, frameStep);
  for (const DS_BoundControl& edge : edges)
    if (edge.Test(sprite, *this)) break;
  if (sprite.frozen != 0) particleEventFlag = 1;
  switch (orientationMode.Value()) {
    // Modes 2 and 3 use this frame's velocity even while the sprite is frozen. A zero component
    // counts as positive and leaves the axis unmirrored.
    case 2:
      sprite.axisU = D3DXVECTOR3(vx < 0 ? -1.0f : 1.0f, 0, 0);
      sprite.axisV = D3DXVECTOR3(0, 1, 0);
      break;
    case 3:
      sprite.axisU = D3DXVECTOR3(1, 0, 0);
      sprite.axisV = D3DXVECTOR3(0, vy < 0 ? -1.0f : 1.0f, 0);
      break;
    default:
      break;
  }
  // Example: a scaled rate of 0.25 means a coin toss for a new wobble every 4 seconds. A rate of 0
  // gives an infinite limit under IEEE floats, so the wobble keeps its value.
  if (frameTime - sprite.timer > 1.0f / lateralRate.ScaledValue()) {
    sprite.timer = frameTime;
    if (std::rand() % 2) sprite.lateral = RandomInRange(-1, 1);
  }
  sprite.Recolour(*this);
}

// ---- DS_RainConstructor ------------------------------------------------------------------

DS_RainConstructor::DS_RainConstructor() {
  // Straight into the fields: the binding made with angle and speed 0 keeps its vectors
  // until a copy binds again.
  angle.Value() = 270;
  flowSpeed = 2000;
  scaleMin = 0.5f;
  scaleMax = 1.0f;
  orientationMode.Value() = 1;
  // 4.712389 is 3pi/2. With flowMatrix at a turn of pi/2, this takes a mode-1 axisU from (0, 1)
  // back to (1, 0).
  D3DXMatrixRotationZ(&dropMatrix, 4.712389f);
}

bool DS_RainConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_RainConstructor", kVersion);
  return DS_FlowConstructor::Save(archive);
}

void DS_RainConstructor::Load(DS_IOF_Archive& archive, int) {
  DS_FlowConstructor::Load(archive, archive.ReadParentVersion());
}

void DS_RainConstructor::InitParticle(SpriteParticle& sprite) {
  DS_FlowConstructor::InitParticle(sprite);
  sprite.edgeFade = 1;
  sprite.pulse = RandomInRange(0, 1);
  // Sizing, colour and axes are redone after the new pulse is set. The quarter turn comes after
  // Orient because Orient overwrites the mode-1 axes.
  sprite.Resize(*this);
  sprite.Recolour(*this);
  Orient(sprite);
  if (orientationMode.Value() == 1) {
    D3DXVec3TransformCoord(&sprite.axisU, &sprite.axisU, &dropMatrix);
    D3DXVec3TransformCoord(&sprite.axisV, &sprite.axisV, &dropMatrix);
  }
}

void DS_RainConstructor::UpdateParticle(SpriteParticle& sprite) {
  // The edges fade a sprite through its pulse; a drop's own pulse is left out of that, and
  // the edges fade a factor of the drop's own, which lasts from frame to frame as their
  // fade, pause and return take their course.
  const float pulse = sprite.pulse;
  sprite.pulse = sprite.edgeFade;
  DS_FlowConstructor::UpdateParticle(sprite);
  sprite.edgeFade = sprite.pulse;
  sprite.pulse = pulse;
  sprite.StepPulse(*this, true);
  sprite.colour = SpriteColour(sprite.pulse * sprite.edgeFade);
}
