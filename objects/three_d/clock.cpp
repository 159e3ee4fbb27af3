/*
 * Builds clocks: one model serves as two records, the dial and the hands, each with its own
 * texture. Every instance is a root frame run by AC_Static, which places and sizes the clock, with
 * two hand frames run by AC_ClockArrow. LoadMeshes keeps a pointer to the records so that a later
 * change of `texture`, reported through the bindings, can swap the dial's texture. Save writes the
 * hand rectangle and hands texture ahead of the base block, and Load reads them in that order.
 */
#include "objects/three_d/clock.h"

#include "objects/link_writing.h"
#include "objects/three_d/frame_animations.h"
#include "player/document/scene_frame.h"
#include "player/render/scene_context.h"

namespace {

const wchar_t kModule[] = L"assetpak.dll";

// A thin bar: x is squeezed to 0.01, z is stretched to the hand's length, and the result is moved
// along z. Scaling comes first, so the shift is not scaled. For length 0.3 and z 10, the bar spans
// 0.3 in z and sits at z 10.
D3DXMATRIX HandMatrix(float length, float z) {
  D3DXMATRIX scale, shift;
  D3DXMatrixScaling(&scale, 0.01f, 1.0f, length);
  D3DXMatrixTranslation(&shift, 0, 0, z);
  return scale * shift;
}

}  // namespace

DS_ClockConstructor::DS_ClockConstructor() : handsTexture(72, kModule) {
  model.Value() = DS_MeshFile(70, kModule).Value();
  texture.Value() = DS_ImageFileLink(71, kModule).Value();
  size.Value() = 400;
  // The centre is half the current scene frame's width and height.
  handRect.centreX.Value() = GetCurrentSceneFrame().width / 2;
  handRect.centreY.Value() = GetCurrentSceneFrame().height / 2;
  bindings_.Bind(&DS_ClockConstructor::OnTextureChanged, &texture);
}

DS_ClockConstructor::DS_ClockConstructor(const DS_ClockConstructor& other)
    : DS_3D_Obj_Ctrl(other), handRect(other.handRect), handsTexture(other.handsTexture) {
  // The copy gets bindings of its own, so the callback reaches the copy's texture and records. Its
  // meshes_ starts null until its own LoadMeshes runs.
  bindings_.Bind(&DS_ClockConstructor::OnTextureChanged, &texture);
}

bool DS_ClockConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ClockConstructor", kVersion);
  WriteMediaRectangle(archive, handRect);
  WriteImageLink(archive, handsTexture);
  return DS_3D_Obj_Ctrl::Save(archive);
}

void DS_ClockConstructor::Load(DS_IOF_Archive& archive, int) {
  ReadMediaRectangle(archive, handRect);
  ReadImageFileLink(archive, handsTexture);
  DS_3D_Obj_Ctrl::Load(archive, archive.ReadParentVersion());
}

void DS_ClockConstructor::LoadMeshes(std::vector<TexturedMesh>& meshes) {
  const MeshEntry mesh = DocumentMesh(model);
  meshes.resize(2);
  ShareMeshEntry(meshes[0], mesh, DocumentTexture(texture), true);
  ShareMeshEntry(meshes[1], mesh, DocumentTexture(handsTexture), true);
  // The vector must stay alive and in place for as long as the texture can change.
  meshes_ = &meshes;
}

void DS_ClockConstructor::OnTextureChanged() {
  // A change that comes before LoadMeshes, or while the list is empty, is ignored.
  if (meshes_ && !meshes_->empty()) meshes_->front().texture = DocumentTexture(texture);
}

void DS_ClockConstructor::LinkFrames(const std::vector<FrameTree>& instances,
                                     std::vector<TexturedMesh>& meshes) {
  LinkRootsAndChildren(instances, meshes);
}

DS_Frame* DS_ClockConstructor::CreateInstance() {
  FrameTree root(new DS_Frame);
  root->controller = std::make_unique<AC_Static>(this);
  D3DXMATRIX scale, turn;
  D3DXMatrixScaling(&scale, 0.01f, 0.01f, 0.01f);
  D3DXMatrixRotationX(&turn, D3DX_PI / 2);
  // Shrinks the model a hundredfold, then turns it a quarter turn about X.
  root->local = scale * turn;
  const struct {
    bool hour;
    float length, z;
  } hands[] = {{true, 0.3f, 10}, {false, 0.38f, 13}};
  for (const auto& hand : hands) {
    auto* frame = new DS_Frame;
    frame->controller = std::make_unique<AC_ClockArrow>(hand.hour);
    frame->local = HandMatrix(hand.length, hand.z);
    root->AddChild(frame);
  }
  return root.release();
}

void DS_ClockConstructor::GetViewQuad(QuadCorners& quad) const { SetQuadEdges(quad, handRect); }

bool DS_ClockConstructor::HitTest(float x, float y) { return ContainsScreenPoint(handRect, x, y); }
