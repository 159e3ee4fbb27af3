/*
 * Drifts many copies of one stored model across the scene. The constructor stores the model name,
 * the leaf count, the mesh and texture data and the LeafParams. CreateRenderObject gives the
 * run-time object a copy of the constructor of its own. That object shares the mesh into one
 * record and gives it one child frame per leaf, each run by a DS_LeafFallAnim that points at the
 * copy's leafParams. Update writes the time into leafParams.clock, then updates the frame tree, so
 * each leaf drifts on that shared clock and builds its world matrix.
 */
#include "objects/three_d/falling_leaves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/math/scalar.h"
#include "objects/sprites/view_obj_ctrl.h"
#include "objects/three_d/obj_3d_ctrl.h"
#include "player/render/vertex_formats.h"
#include "player/resources/resource_cache.h"

namespace {

// Scene y points down, so the sine is negated: 90 degrees gives about (0, -1), which is up the
// screen.
D3DXVECTOR2 Direction(float degrees) {
  const float radians = degrees * kRadiansPerDegree;
  return {std::cos(radians), -std::sin(radians)};
}

}  // namespace

// Only the angle is stored. Load calls this so that along and across are rebuilt from it, for
// example 0 degrees gives along (1, 0) and across (0, -1).
void LeafParams::SetWindAngle(int degrees) {
  windAngle = degrees;
  along = Direction(static_cast<float>(degrees));
  across = Direction(static_cast<float>(degrees) + 90);
}

// ---- DS_SreamAnim ------------------------------------------------------------------------

DS_SreamAnim::DS_SreamAnim(const LeafParams* params) : params(params) {
  x = RandomInRange(0, SceneWidth());
  y = RandomInRange(0, SceneHeight());
  sway = RandomInRange(-1, 1);
  pace = RandomInRange(0.07f, 0.13f);
}

void DS_SreamAnim::Drift() {
  const LeafParams& p = *params;
  const float t = p.clock;
  // The step is taken as an absolute value and capped, so a jump in time from 1 to 5 moves a leaf
  // only as far as 0.2 would.
  step = std::min(std::fabs(t - lastTime), 0.2f);
  lastTime = t;

  const float w = SceneWidth(), h = SceneHeight();
  const float half = p.leafSize / 2.0f;
  // g is the sideways share and k is the distance for the step. With fallSpeed 50, pace 0.1 and a
  // step of 0.02, k is 5 pixels; with gust 50 and sway 1, g is 1, so the sideways pull matches the
  // wind.
  const float g = p.gust * 0.02f * sway;
  const float k = p.fallSpeed * pace * step * 50;
  const float dx = k * (p.along.x + g * p.across.x);
  const float dy = k * (p.along.y + g * p.across.y);
  // A leaf wraps only across the edge it is moving towards, and only the first edge that matches
  // counts. A leaf that wraps does not move in that step.
  if (dy > 0 && y > h + half) {
    y = -half;
    x = RandomInRange(0, w);
  } else if (dy < 0 && y < -half) {
    x = RandomInRange(0, w);
    y = h + half;
  } else if (dx > 0 && x > w + half) {
    x = -half;
    y = RandomInRange(0, h);
  } else if (dx < 0 && x < -half) {
    x = w + half;
    y = RandomInRange(0, h);
  } else {
    x += dx;
    y += dy;
  }

  // Without a gust rate the sway never changes.
  if (p.gustRate != 0 && (t - lastSwayChange) * p.fallSpeed * 0.1f > 100.0f / p.gustRate) {
    lastSwayChange = t;
    if (std::rand() & 1) sway = RandomInRange(-1, 1);
  }
}

// ---- DS_LeafFallAnim ---------------------------------------------------------------------

DS_LeafFallAnim::DS_LeafFallAnim(const LeafParams* params, float radius)
    : DS_SreamAnim(params), radius(radius) {
  for (int i = 0; i < 3; ++i) {
    const float sign = RandomSign();
    // Spin rates are 7 to 10 degrees with a random sign.
    turns[i].rate = sign * RandomInRange(7, 10);
  }
  for (int i = 3; i < 5; ++i) {
    // Half of the time this factor is 0, which leaves that sway angle still.
    const float factor = static_cast<float>(std::rand() % 2);
    const float sign = RandomSign();
    turns[i].rate = factor * sign * RandomInRange(3, 7);
  }
  // Each angle starts at its own rate.
  for (Turn& turn : turns) turn.angle = turn.rate;
}

void DS_LeafFallAnim::Apply(DS_Frame& frame) {
  Drift();
  const LeafParams& p = *params;
  // A mesh without extent shows no leaf rather than an infinite one.
  const float s = radius > 0 ? p.leafSize / 2.0f / radius : 0.0f;
  for (int i = 0; i < 5; ++i)
    turns[i].angle += turns[i].rate * step * static_cast<float>(i < 3 ? p.spin : p.gust) * 0.4f;

  D3DXMATRIX m, r;
  D3DXMatrixScaling(&m, s, s, s);
  // In row-vector order the leaf is first moved so its middle is at the origin, then scaled, then
  // tumbled about X, Z and Y.
  m = frame.local * m;
  m *= *D3DXMatrixRotationX(&r, turns[0].angle * kRadiansPerDegree);
  m *= *D3DXMatrixRotationZ(&r, turns[2].angle * kRadiansPerDegree);
  m *= *D3DXMatrixRotationY(&r, turns[1].angle * kRadiansPerDegree);
  // The push of 50 along z makes the two sway turns that follow swing the leaf on an arm, not just
  // about its middle.
  m *= *D3DXMatrixTranslation(&r, 0, 0, 50);
  m *= *D3DXMatrixRotationY(&r, turns[3].angle * kRadiansPerDegree);
  m *= *D3DXMatrixRotationX(&r, turns[4].angle * kRadiansPerDegree);
  // The drift position comes last, in scene pixels.
  m *= *D3DXMatrixTranslation(&r, x, y, 0);
  frame.world = m;
}

// ---- DS_3D_in_2D_array_Constructor -------------------------------------------------------

bool DS_3D_in_2D_array_Constructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_3D_in_2D_array_Constructor", kVersion);
  archive->WriteWString(modelName);
  archive->WriteUInt(leafCount.Value());
  archive->WriteStoredResource(meshData);
  archive->WriteStoredResource(textureData);
  const LeafParams& p = leafParams;
  // The five values go out in the same order as the read loop in Load.
  for (unsigned int value : {p.leafSize, p.fallSpeed, p.gust, p.gustRate, p.spin}) archive->WriteUInt(value);
  // The angle goes out unsigned, and Load casts it back to int.
  archive->WriteUInt(static_cast<unsigned int>(p.windAngle));
  return DS_ABObj_Constructor::Save(archive);
}

void DS_3D_in_2D_array_Constructor::Load(DS_IOF_Archive& archive, int) {
  archive->ReadWString(modelName);
  archive->ReadUInt(leafCount.Value());
  archive->ReadStoredResource(meshData);
  archive->ReadStoredResource(textureData);
  LeafParams& p = leafParams;
  for (unsigned int* value : {&p.leafSize, &p.fallSpeed, &p.gust, &p.gustRate, &p.spin})
    archive->ReadUInt(*value);
  unsigned int wind = 0;
  archive->ReadUInt(wind);
  p.SetWindAngle(static_cast<int>(wind));
  DS_ABObj_Constructor::Load(archive, archive.ReadParentVersion());
}

DS_ABObj* DS_3D_in_2D_array_Constructor::CreateRenderObject() {
  // The run-time object gets its own heap copy, so the clock its Update writes is never this
  // constructor's.
  return new DS_3D_in_2D_array(new DS_3D_in_2D_array_Constructor(*this));
}

// ---- DS_3D_in_2D_array -------------------------------------------------------------------

DS_3D_in_2D_array::DS_3D_in_2D_array(DS_3D_in_2D_array_Constructor* source)
    : DS_ABObj(source), source_(source) {
  MeshEntry mesh;
  if (ResourceCache* cache = CurrentResourceCache()) {
    // Without a resource cache no mesh is shared, and the leaves are built from a default
    // MeshEntry.
    ShareMeshEntry(leaves_, mesh = cache->GetMesh(source->meshData),
                   cache->GetTexture(source->textureData).texture, false);
  }
  // The leaf count is capped at kMaxObjectSprites.
  const uint32_t count = std::min<uint32_t>(source->leafCount.Value(), kMaxObjectSprites);
  leafFrames_.reserve(count);
  leaves_.children.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto leaf = std::make_unique<DS_Frame>();
    // Turned about its own middle.
    D3DXMatrixTranslation(&leaf->local, -mesh.centre.x, -mesh.centre.y, -mesh.centre.z);
    leaf->controller = std::make_unique<DS_LeafFallAnim>(&source->leafParams, mesh.radius);
    leaves_.AddChild(leaf.get());
    // leaves_ holds plain pointers, and leafFrames_ owns the frames, so the frames live as long as
    // the object.
    leafFrames_.push_back(std::move(leaf));
  }
}

void DS_3D_in_2D_array::Update(float time) {
  // The clock is set before the tree is updated, so every leaf in this pass drifts on the same
  // time.
  source_->leafParams.clock = time;
  leaves_.UpdateWorld(nullptr);
}
