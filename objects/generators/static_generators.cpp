/*
 * Saves, loads and binds three generator bases. Each Save writes its own tagged block and then
 * calls its parent's Save. Each Load reads the same fields in the same order, then reads the
 * parent block's version and passes it to the parent's Load. At binding, DS_SingleRectGN writes
 * its one sprite quad into the render object, and DS_ParticleRctRgnGenerator stretches its region
 * over the current scene.
 */
#include "objects/generators/static_generators.h"

#include "objects/generators/particles_obj.h"
#include "player/document/scene_frame.h"

// ---- DS_StaticGenerator ------------------------------------------------------------------

bool DS_StaticGenerator::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_StaticGenerator", kVersion);
  archive->WriteFloat(origin.Value().x);
  archive->WriteFloat(origin.Value().y);
  archive->WriteFloat(origin.Value().z);
  // The parent block follows the three origin floats, so Load must read the origin before it hands
  // over to the parent.
  return DS_TexParticleGenerator::Save(archive);
}

void DS_StaticGenerator::Load(DS_IOF_Archive& archive, int) {
  D3DXVECTOR3& at = origin.Value();
  archive->ReadFloat(at.x);
  archive->ReadFloat(at.y);
  archive->ReadFloat(at.z);
  // The parent's Load takes its block's version from the archive, not the version this block was
  // read with.
  DS_TexParticleGenerator::Load(archive, archive.ReadParentVersion());
}

// ---- DS_SingleRectGN ---------------------------------------------------------------------

bool DS_SingleRectGN::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_SingleRectGN", kVersion);
  WriteMediaQuad(archive, rectangle);
  return DS_StaticGenerator::Save(archive);
}

void DS_SingleRectGN::Load(DS_IOF_Archive& archive, int version) {
  ReadMediaQuad(archive, rectangle);
  // Version 1 blocks hold two more floats between the quad and the parent block. Reading and
  // discarding them keeps the archive aligned for what follows.
  if (version < 2) {
    float dropped = 0;
    archive->ReadFloat(dropped);
    archive->ReadFloat(dropped);
  }
  DS_StaticGenerator::Load(archive, archive.ReadParentVersion());
}

void DS_SingleRectGN::BindRenderObject(DS_ParticlesObj& object) {
  DS_StaticGenerator::BindRenderObject(object);
  object.SetLayerCount(1);
  object.SetLayerSize(0, 1);
  // When the lock fails, the layer is sized but gets no sprite, and no unlock is made.
  if (!object.LockLayer(0)) return;
  const auto corner = [&](int i) { return rectangle.corners[i].Value(); };
  // The corner order pairs with the uv table below: corner 1 gets (0,1), corner 0 gets (0,0),
  // corner 3 gets (1,1) and corner 2 gets (1,0).
  const D3DXVECTOR3 corners[4] = {corner(1), corner(0), corner(3), corner(2)};
  D3DXVECTOR2 uv[4] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (D3DXVECTOR2& t : uv) {
    // Each flip mirrors one coordinate. For example, mirroring turns (0,1) into (1,1) and (1,0)
    // into (0,0).
    if (mirrorHorizontal.Value() != 0) t.x = 1 - t.x;
    if (flipVertical.Value() != 0) t.y = 1 - t.y;
  }
  SpriteQuad quad;
  MakeQuadFromCorners(quad, corners, uv);
  // The quad takes colour A at a factor of 1.0; colour B is not used here.
  SetQuadColour(quad, GeneratorColour(colourA, 1.0f));
  object.SetSprite(0, 0, quad);
  object.UnlockLayer(0);
}

// ---- DS_ParticleRctRgnGenerator ----------------------------------------------------------

bool DS_ParticleRctRgnGenerator::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ParticleRctRgnGenerator", kVersion);
  WriteMediaQuad(archive, region);
  return DS_TexParticleGenerator::Save(archive);
}

void DS_ParticleRctRgnGenerator::Load(DS_IOF_Archive& archive, int) {
  ReadMediaQuad(archive, region);
  DS_TexParticleGenerator::Load(archive, archive.ReadParentVersion());
}

void DS_ParticleRctRgnGenerator::BindRenderObject(DS_ParticlesObj& object) {
  DS_TexParticleGenerator::BindRenderObject(object);
  // With keepId set, the region stays as it was loaded.
  if (keepId) return;
  const SceneFrame& scene = GetCurrentSceneFrame();
  const float width = static_cast<float>(scene.width), height = static_cast<float>(scene.height);
  // For a 1920 by 1080 scene, the region is centred at (960, 540, 0) and is 1920 wide and 1080
  // high.
  region.SetCentered(D3DXVECTOR3(width / 2, height / 2, 0), width, height);
}
