/*
 * Builds butterflies from stored resources. Save writes the body links, the two percentages and
 * the wing scale ahead of the base block, and Load reads them back in the same order. LoadMeshes
 * lays out a body record and a wing record, and LinkFrames ties each instance's frames to them.
 * CreateInstance builds one root frame run by an AC_Butterfly plus one child frame per wing. Each
 * wing frame takes over a wing controller that the butterfly created, and the butterfly keeps a
 * pointer to it so it can write the wing's matrix every frame.
 */
#include "objects/three_d/butterfly.h"

#include "core/math/scalar.h"
#include "objects/link_writing.h"
#include "objects/three_d/frame_animations.h"

namespace {

const wchar_t kModule[] = L"assetpak.dll";

}  // namespace

DS_ButterflyConstructor::DS_ButterflyConstructor() : bodyTexture(6, kModule), bodyModel(68, kModule) {
  model.Value() = DS_MeshFile(69, kModule).Value();
  viewFlag = true;
  size.Value() = 100;
}

bool DS_ButterflyConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ButterflyConstructor", kVersion);
  WriteImageLink(archive, bodyTexture);
  WriteResourceLink(archive, bodyModel);
  archive->WriteUInt(firstPercentage.Value());
  archive->WriteUInt(secondPercentage.Value());
  archive->WriteFloat(wingScale);
  // The base block follows this class's own fields, and Load reads it in that same place.
  return DS_3D_Obj_Ctrl::Save(archive);
}

void DS_ButterflyConstructor::Load(DS_IOF_Archive& archive, int version) {
  ReadImageFileLink(archive, bodyTexture);
  ReadFileLink(archive, bodyModel);
  archive->ReadUInt(firstPercentage.Value());
  archive->ReadUInt(secondPercentage.Value());
  // Archives of version 1 have no wing scale, so they keep the default of 1.
  if (version > 1) archive->ReadFloat(wingScale);
  DS_3D_Obj_Ctrl::Load(archive, archive.ReadParentVersion());
}

void DS_ButterflyConstructor::LoadMeshes(std::vector<TexturedMesh>& meshes) {
  meshes.resize(2);
  ShareMeshEntry(meshes[0], DocumentMesh(bodyModel), DocumentTexture(bodyTexture), false);
  // The last argument is true only for the wing record, which is the two-sided one.
  ShareMeshEntry(meshes[1], DocumentMesh(model), DocumentTexture(texture), true);
}

void DS_ButterflyConstructor::LinkFrames(const std::vector<FrameTree>& instances,
                                         std::vector<TexturedMesh>& meshes) {
  LinkRootsAndChildren(instances, meshes);
}

DS_Frame* DS_ButterflyConstructor::CreateInstance() {
  auto* butterfly = new AC_Butterfly(this);
  // The FrameTree owns the root until release hands it to the caller.
  FrameTree root(new DS_Frame);
  root->controller.reset(butterfly);
  D3DXMATRIX scale, turn;
  D3DXMatrixScaling(&scale, 0.5f, 0.5f, 0.5f);
  D3DXMatrixRotationY(&turn, 90 * kRadiansPerDegree);
  // In D3DX's row-vector order the halving applies first and the quarter turn about Y second.
  root->local = scale * turn;
  for (AC_ButterflyWing* controller : {butterfly->leftWing, butterfly->rightWing}) {
    auto* wing = new DS_Frame;
    wing->controller.reset(controller);
    // The wing's local matrix is only a scale. AC_ButterflyWing::Apply multiplies the flap
    // rotation after it.
    D3DXMatrixScaling(&wing->local, wingScale, wingScale, wingScale);
    root->AddChild(wing);
  }
  return root.release();
}
