/*
 * Implements the base of the mesh scene objects and their run-time array. CreateRenderObject hands
 * a clone to a DS_3DObjArray, which fills the shared mesh records from it and rebuilds its
 * instance list whenever the clone's `count` is applied, relinking frames to records each time.
 * Every update steps the clone's frame clock before recomputing each instance's world transforms,
 * and drawing walks the mesh records, not the instances.
 */
#include "objects/three_d/obj_3d_ctrl.h"

#include <algorithm>

#include "objects/link_writing.h"
#include "player/document/doc_res_manager.h"
#include "player/render/vertex_formats.h"

void FrameTreeDeleter::operator()(DS_Frame* root) const {
  if (!root) return;
  // Children are deleted depth first, before their parent, so each child list is walked while its
  // owner still exists.
  for (DS_Frame* child : root->children) (*this)(child);
  delete root;
}

void ShareMeshEntry(TexturedMesh& mesh, const MeshEntry& entry, ComRef<IDirect3DTexture9> texture,
                    bool twoSided) {
  mesh.ShareBuffers(entry.vertices, entry.vertexCount, entry.indices, entry.faceCount);
  mesh.texture = std::move(texture);
  mesh.twoSided = twoSided;
}

MeshEntry DocumentMesh(const DS_FileLink3& link) {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  // Without a document the default MeshEntry is returned, and its empty buffers draw nothing.
  return document ? document->GetMesh(link) : MeshEntry();
}

ComRef<IDirect3DTexture9> DocumentTexture(const DS_FileLink3& link) {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (!document) return nullptr;
  const LoadedImage& image = document->GetImageTextures(link);
  // An image with no textures gives null, just as a missing document does.
  return image.textures.empty() ? nullptr : image.textures.front();
}

// ---- DS_3D_Obj_Ctrl ----------------------------------------------------------------------

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other)
    : DS_ViewObjCtrl(other),
      count(other.count),
      size(other.size),
      texture(other.texture),
      model(other.model.Value()) {}

bool DS_3D_Obj_Ctrl::Save(DS_IOF_Archive& archive) {
  // Fields are written in the order Load reads them, followed by the parent's block.
  archive.WriteBlockHead(L"DS_3D_Obj_Ctrl", kVersion);
  archive->WriteUInt(count.Value());
  archive->WriteUInt(size.Value());
  WriteImageLink(archive, texture);
  WriteResourceLink(archive, model);
  return DS_ViewObjCtrl::Save(archive);
}

void DS_3D_Obj_Ctrl::Load(DS_IOF_Archive& archive, int) {
  archive->ReadUInt(count.Value());
  archive->ReadUInt(size.Value());
  ReadImageFileLink(archive, texture);
  ReadFileLink(archive, model);
  // The parent part's version comes from the archive, not from this call's version argument.
  DS_ViewObjCtrl::Load(archive, archive.ReadParentVersion());
}

void DS_3D_Obj_Ctrl::LinkRootsAndChildren(const std::vector<FrameTree>& instances,
                                          std::vector<TexturedMesh>& meshes) {
  // Needs at least two mesh records; both node lists are cleared and refilled, so their order
  // follows the instance order.
  std::vector<DS_Frame*>& roots = meshes[0].nodes;
  std::vector<DS_Frame*>& children = meshes[1].nodes;
  roots.clear();
  children.clear();
  for (const FrameTree& root : instances) {
    roots.push_back(root.get());
    children.insert(children.end(), root->children.begin(), root->children.end());
  }
}

DS_ABObj* DS_3D_Obj_Ctrl::CreateRenderObject() { return new DS_3DObjArray(Clone()); }

// ---- DS_3DObjArray -----------------------------------------------------------------------

DS_3DObjArray::DS_3DObjArray(DS_3D_Obj_Ctrl* source) : DS_ABObj(source), source_(source) {
  // The records are filled here, before the count binding, so that later calls to LinkFrames have
  // records to link into.
  source->LoadMeshes(meshes_);
  bindings_.BindValue(&DS_3DObjArray::SetInstanceCount, &source->count);
}

void DS_3DObjArray::Draw(DS_ABRender& renderer) {
  for (const TexturedMesh& mesh : meshes_) renderer.DrawSpriteMesh(mesh);
}

void DS_3DObjArray::Update(float time) {
  source_->StepFrameClock(time);
  // The frame clock advances before any frame is recomputed, and each root gets null as its
  // parent.
  for (const FrameTree& instance : instances_) instance->UpdateWorld(nullptr);
}

bool DS_3DObjArray::HitTest(POINT point) {
  return source_->HitTest(static_cast<float>(point.x), static_cast<float>(point.y));
}

void DS_3DObjArray::SetInstanceCount(unsigned int n) {
  // Example: going from 5 instances to 3 erases the first two, the oldest; a count above
  // kMaxObjectSprites is cut to that limit.
  n = std::min<unsigned int>(n, kMaxObjectSprites);
  while (instances_.size() < n) instances_.emplace_back(source_->CreateInstance());
  if (instances_.size() > n) instances_.erase(instances_.begin(), instances_.end() - n);
  // Relinks on every call, even when the count has not changed, because the records hold raw
  // pointers to instance frames.
  source_->LinkFrames(instances_, meshes_);
}
