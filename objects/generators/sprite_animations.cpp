/*
 * Holds generators that show slot 0's multi-frame picture and cycle its frames on clocks of their
 * own. The path animation moves one sprite along its path's polyline, going back and forth between
 * the ends. The Brownian animation keeps a set number of wanderers in its region and steers them
 * through one shared settings block. The static animation draws one rectangle through the effect.
 * CycleFrames, ImageSize and PathLength are helpers that these generators share.
 */
#include "objects/generators/sprite_animations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "core/params/param_archive.h"
#include "objects/generators/particles_obj.h"
#include "player/render/ab_render.h"
#include "player/render/scene_context.h"

namespace {

// Slot 0's image size, 0 without images.
D3DXVECTOR2 ImageSize(const DS_TexParticleGenerator& gen) {
  if (gen.textures.empty()) return D3DXVECTOR2(0, 0);
  return D3DXVECTOR2(static_cast<float>(gen.textures[0].width), static_cast<float>(gen.textures[0].height));
}

// One frame of slot 0 on (or back) once the current frame's time has passed.
void CycleFrames(DS_TexParticleGenerator& gen, float localTime, bool backwards) {
  // This does nothing while the slot, the frame state or the delay list is empty.
  if (gen.textures.empty() || gen.frames.empty() || gen.textures[0].delays.empty()) return;
  // Going backward steps the frames in reverse order against the same delays.
  if (backwards)
    gen.frames[0].StepBackward(gen.textures[0].delays, localTime);
  else
    gen.frames[0].StepForward(gen.textures[0].delays, localTime);
}

// This does no bounds check; callers keep i below the point count.
D3DXVECTOR3 PointAt(const SmartPath<DX_SmartPnt>& path, size_t i) { return path.PointVector()[i]->Value(); }

float PathLength(const SmartPath<DX_SmartPnt>& path) {
  float total = 0;
  // The length is the sum of the straight segment lengths; with zero or one point it is 0.
  for (size_t i = 1; i < path.PointVector().size(); ++i) {
    const D3DXVECTOR3 d = PointAt(path, i) - PointAt(path, i - 1);
    total += D3DXVec3Length(&d);
  }
  return total;
}

}  // namespace

// ---- DS_PathGenerator --------------------------------------------------------------------

bool DS_PathGenerator::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_PathGenerator", kVersion);
  // The path is written before the textured block, which is the order Load reads them.
  path.Save(archive);
  return DS_TexParticleGenerator::Save(archive);
}

void DS_PathGenerator::Load(DS_IOF_Archive& archive, int) {
  path.Load(archive);
  DS_TexParticleGenerator::Load(archive, archive.ReadParentVersion());
}

// ---- DS_PathAnimtion ---------------------------------------------------------------------

bool DS_PathAnimtion::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_PathAnimtion", kVersion);
  SaveParam(archive, moveSpeed);
  SaveParam(archive, spriteScale);
  archive->WriteInt(orientation.Value());
  archive->WriteInt(flipVertical.Value());
  archive->WriteInt(mirrorHorizontal.Value());
  SaveParam(archive, frameSpeed);
  return DS_PathGenerator::Save(archive);
}

void DS_PathAnimtion::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, moveSpeed);
  LoadParam(archive, spriteScale);
  LoadParam(archive, orientation);
  LoadParam(archive, flipVertical);
  LoadParam(archive, mirrorHorizontal);
  // Archives older than version 2 do not hold the frame speed, so the field keeps its default.
  if (version >= 2) LoadParam(archive, frameSpeed);
  DS_PathGenerator::Load(archive, archive.ReadParentVersion());
}

void DS_PathAnimtion::BindRenderObject(DS_ParticlesObj& object) {
  // Without a scene context the width and height are 0, so both points sit at the origin.
  if (!keepId) {
    const SceneContext* context = SceneContext::Current();
    const float w = context ? context->SceneWidth() : 0.0f, h = context ? context->SceneHeight() : 0.0f;
    path.PointVector().clear();
    path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(w / 3, h / 2, 0)), nullptr);
    path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(2 * w / 3, h / 2, 0)), nullptr);
  }
  DS_PathGenerator::BindRenderObject(object);
  // The walk state is reset, so each bind starts forward from the first point.
  mainParticles.clear();
  object.SetLayerCount(1);
  currentPoint = 0;
  walked = 0;
  backwards = false;
  if (!path.PointVector().empty()) current = previous = PointAt(path, 0);
}

void DS_PathAnimtion::Advance(float time, DS_ParticlesObj& object) {
  motionClock.Advance(time, moveSpeed.ScaledValue());
  frameClock.Advance(time, frameSpeed.ScaledValue());
  CycleFrames(*this, frameClock.localTime, false);
  // This frame's step of the motion clock is the distance walked.
  Walk(motionClock.step);
  WriteSprite(object);
}

void DS_PathAnimtion::Walk(float distance) {
  previous = current;
  const size_t n = path.PointVector().size();
  const float total = PathLength(path);
  // !(total > 0) also catches NaN.
  if (n < 2 || !(total > 0) || !std::isfinite(total)) {
    // No segment to walk: the sprite stands at the first point.
    currentPoint = 0;
    walked = 0;
    backwards = false;
    if (n > 0) current = PointAt(path, 0);
    return;
  }
  // If the path has shrunk or the walk sits on the last point going forward, the index is pulled
  // back so that next() stays in range. At the first point the walk must go forward.
  if (currentPoint >= n - 1 && !backwards) currentPoint = n - 2;
  if (currentPoint >= n) currentPoint = n - 1;
  if (currentPoint == 0) backwards = false;
  walked += distance;
  // A whole round trip comes back to the same place, so long steps skip them.
  if (walked > 2 * total) walked = std::fmod(walked, 2 * total);
  const auto next = [&] { return backwards ? currentPoint - 1 : currentPoint + 1; };
  const auto segment = [&] {
    const D3DXVECTOR3 d = PointAt(path, next()) - PointAt(path, currentPoint);
    return D3DXVec3Length(&d);
  };
  float l = segment();
  // Example: points at x = 0, 10 and 30, starting at point 0 with walked 35. The 10 unit segment
  // takes the walk to point 1 with 25 left. The 20 unit segment takes it to point 2, which turns
  // it backward with 5 left. The sprite ends at x = 25.
  while (walked > l) {
    currentPoint = next();
    if (!backwards && currentPoint == n - 1) backwards = true;
    if (backwards && currentPoint == 0) backwards = false;
    walked -= l;
    l = segment();
  }
  const D3DXVECTOR3 a = PointAt(path, currentPoint);
  // A segment of zero length leaves the sprite on its start point instead of dividing by 0.
  current = l > 0 ? a + (PointAt(path, next()) - a) * (walked / l) : a;
}

void DS_PathAnimtion::WriteSprite(DS_ParticlesObj& object) {
  object.SetLayerSize(0, 1);
  if (!object.LockLayer(0)) return;
  const D3DXVECTOR2 image = ImageSize(*this);
  // The sprite is slot 0's image size times the scale; with no images it is 0 by 0.
  const float w = image.x * spriteScale.ScaledValue(), h = image.y * spriteScale.ScaledValue();
  SpriteQuad quad;
  if (orientation.Value() == 1) {
    const D3DXVECTOR3 moved = current - previous;
    const float length = D3DXVec3Length(&moved);
    // When standing, the sprite keeps the last heading instead of taking an undefined direction.
    if (length > 0 && std::isfinite(length)) heading = moved / length;
    // The second axis is the heading turned a quarter turn. Size 1 gives half extents of w/2 and
    // h/2.
    MakeOrientedSpriteQuad(quad, current, heading * w, D3DXVECTOR3(heading.y, -heading.x, 0) * h, 1.0f);
  } else {
    MakeSpriteQuad(quad, current.x, current.y, current.z, w, h);
  }
  bool mirror = mirrorHorizontal.Value() != 0, flip = flipVertical.Value() != 0;
  // Mode 2 also mirrors while standing still, because equal x counts here.
  if (orientation.Value() == 2 && previous.x - current.x >= 0) mirror = !mirror;
  // Mode 3 flips when y has grown since the last step.
  if (orientation.Value() == 3 && previous.y - current.y < 0) flip = !flip;
  if (mirror) {
    // Vertices 0 and 2, and 1 and 3, differ only along the first axis, so swapping their u mirrors
    // the picture. The v swap below does the same along the second axis.
    std::swap(quad[0].u, quad[2].u);
    std::swap(quad[1].u, quad[3].u);
  }
  if (flip) {
    std::swap(quad[0].v, quad[3].v);
    std::swap(quad[1].v, quad[2].v);
  }
  // The path sprite is always fully opaque.
  SetQuadColour(quad, GeneratorColour(colourA, 1.0f));
  object.SetSprite(0, 0, quad);
  object.UnlockLayer(0);
}

void DS_PathAnimtion::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) { DrawStraight(renderer, object); }

// ---- DS_BrownAnimation -------------------------------------------------------------------

DS_ParticleGenerator* DS_BrownAnimation::Clone() const {
  auto* copy = new DS_BrownAnimation(*this);
  copy->mainParticles.clear();
  return copy;
}

bool DS_BrownAnimation::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BrownAnimation", kVersion);
  SaveParam(archive, spriteCount);
  SaveParam(archive, spriteScale);
  SaveParam(archive, distanceFactor);
  SaveParam(archive, turnInterval);
  SaveParam(archive, steerTime);
  SaveParam(archive, frameSpeed);
  return DS_ParticleRctRgnGenerator::Save(archive);
}

void DS_BrownAnimation::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(spriteCount.Value());
  LoadParam(archive, spriteScale);
  LoadParam(archive, distanceFactor);
  LoadParam(archive, turnInterval);
  LoadParam(archive, steerTime);
  if (version >= 2) LoadParam(archive, frameSpeed);
  DS_ParticleRctRgnGenerator::Load(archive, archive.ReadParentVersion());
}

void DS_BrownAnimation::BindRenderObject(DS_ParticlesObj& object) {
  DS_ParticleRctRgnGenerator::BindRenderObject(object);
  mainParticles.clear();
  object.SetLayerCount(1);
}

void DS_BrownAnimation::Advance(float time, DS_ParticlesObj& object) {
  frameClock.Advance(time, frameSpeed.ScaledValue());
  CycleFrames(*this, frameClock.localTime, false);
  // corners[0] gives the left and top edges, and corners[3] gives the right and bottom edges.
  const D3DXVECTOR3 a = region.corners[0].Value(), b = region.corners[3].Value();
  settings.left = a.x;
  settings.top = a.y;
  settings.right = b.x;
  settings.bottom = b.y;
  settings.distanceFactor = distanceFactor.ScaledValue();
  settings.turnInterval = turnInterval.ScaledValue();
  settings.steerTime = steerTime.ScaledValue();
  // settings is filled before the base step, so anything that step runs reads this frame's values.
  DS_ParticleGenerator::Advance(time, object);
  // Wanderers added here are drawn at their spawn points this frame.
  TopUp();

  const uint32_t count = static_cast<uint32_t>(mainParticles.size());
  object.SetLayerSize(0, count);
  if (!object.LockLayer(0)) return;
  const D3DXVECTOR2 image = ImageSize(*this) * spriteScale.ScaledValue();
  const D3DCOLOR colour = GeneratorColour(colourA, 1.0f);
  for (uint32_t i = 0; i < count; ++i) {
    const D3DXVECTOR3& p = mainParticles[i].position;
    SpriteQuad quad;
    MakeSpriteQuad(quad, p.x, p.y, p.z, image.x, image.y);
    SetQuadColour(quad, colour);
    object.SetSprite(0, i, quad);
  }
  object.UnlockLayer(0);
}

void DS_BrownAnimation::TopUp() {
  const size_t wanted = std::min<size_t>(spriteCount.Value(), kMaxGeneratorParticles);
  if (mainParticles.size() >= wanted) {
    // When the size already equals the count, this erases nothing.
    mainParticles.erase(mainParticles.begin() + static_cast<std::ptrdiff_t>(wanted), mainParticles.end());
    return;
  }
  const D3DXVECTOR3 a = region.corners[0].Value(), b = region.corners[3].Value();
  while (mainParticles.size() < wanted) {
    // New wanderers are placed at random within the rectangle between the two corners.
    const float y = RandomFraction() * (b.y - a.y) + a.y;
    const float x = RandomFraction() * (b.x - a.x) + a.x;
    mainParticles.emplace_back(D3DXVECTOR3(x, y, 0));
    // The process holds the address of this object's settings.
    mainParticles.back().Add<PBrownian>(&settings);
  }
}

void DS_BrownAnimation::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  DrawStraight(renderer, object);
}

// ---- DS_StaticAnimation ------------------------------------------------------------------

DS_StaticAnimation::DS_StaticAnimation() { effectLink.Set(FileLinkKey{L"assetpak.dll", 116}); }

bool DS_StaticAnimation::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_StaticAnimation", kVersion);
  SaveParam(archive, animationSpeed);
  archive->WriteInt(reverse.Value());
  return DS_SingleRectGN::Save(archive);
}

void DS_StaticAnimation::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, animationSpeed);
  LoadParam(archive, reverse);
  DS_SingleRectGN::Load(archive, archive.ReadParentVersion());
}

void DS_StaticAnimation::Advance(float time, DS_ParticlesObj&) {
  frameClock.Advance(time, animationSpeed.ScaledValue());
  CycleFrames(*this, frameClock.localTime, reverse.Value() != 0);
}

void DS_StaticAnimation::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  ID3DXEffect* fx = effect.Get();
  // Nothing is drawn without an effect or with an empty layer 0.
  if (!fx || object.LayerCount() == 0 || object.Layer(0).count == 0) return;
  fx->SetTechnique("Blend_Normal");
  fx->SetTexture("Texture", SlotTexture(0));
  const unsigned long c = colourA.Value();
  // The COLORREF holds red in its low byte. The alpha is scaled by the timeline's current value.
  const D3DXVECTOR4 colour((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f,
                           timing.Current()->GetValue() * colourA.Alpha() / 255.0f);
  fx->SetVector("Color", &colour);
  // Each sprite is two triangles.
  renderer.DrawIndexedPCTRange(object.Layer(0).mesh, fx, 0, 2 * object.Layer(0).count);
}
