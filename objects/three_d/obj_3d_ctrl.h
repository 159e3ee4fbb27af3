#pragma once
#include <memory>
#include <vector>

#include "core/links/file_link.h"
#include "core/links/image_file_link.h"
#include "objects/sprites/view_obj_ctrl.h"
#include "player/render/ab_render.h"
#include "player/resources/mesh_loading.h"
#include "player/scene/render_object.h"

// Deletes a frame with all its children and, through the frames, their controllers.
struct FrameTreeDeleter {
  void operator()(DS_Frame* root) const;
};
using FrameTree = std::unique_ptr<DS_Frame, FrameTreeDeleter>;

// A mesh record drawing `entry`'s buffers with `texture`; empty buffers draw nothing.
void ShareMeshEntry(TexturedMesh& mesh, const MeshEntry& entry, ComRef<IDirect3DTexture9> texture,
                    bool twoSided);
// The current document's mesh of `link`, and the first texture of `link`'s image; nothing
// without a document.
MeshEntry DocumentMesh(const DS_FileLink3& link);
ComRef<IDirect3DTexture9> DocumentTexture(const DS_FileLink3& link);

// A scene object of `count` independent mesh instances inside its view rectangle, each a
// tree of frames driven by animation controllers, drawing shared textured meshes.
class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
 public:
  static constexpr int kVersion = 1;

  DS_3D_Obj_Ctrl() = default;
  DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  DS_ABObj* CreateRenderObject() override;

  // Fills the mesh records.
  virtual void LoadMeshes(std::vector<TexturedMesh>& meshes) = 0;
  // Tells each mesh record which instance frames it draws.
  virtual void LinkFrames(const std::vector<FrameTree>& instances, std::vector<TexturedMesh>& meshes) {}
  // A new instance's root frame, its children and controllers attached.
  virtual DS_Frame* CreateInstance() = 0;
  virtual DS_3D_Obj_Ctrl* Clone() const = 0;

  // The first record draws every root, the second every root's children.
  static void LinkRootsAndChildren(const std::vector<FrameTree>& instances,
                                   std::vector<TexturedMesh>& meshes);

  MediaParamT<unsigned int> count{1};
  // A percentage (butterflies) or pixels (clocks).
  MediaParamT<unsigned int> size{50};
  DS_ImageFileLink texture;
  DS_MeshFile model;
};

// The run-time object of the mesh objects: the instances of its constructor copy, their
// count following the copy's `count`, and the shared meshes drawn once per linked frame.
class DS_3DObjArray : public DS_ABObj {
 public:
  explicit DS_3DObjArray(DS_3D_Obj_Ctrl* source);

  void Draw(DS_ABRender& renderer) override;
  // Steps the constructor's frame clock, then every instance's frames.
  void Update(float time) override;
  bool HitTest(POINT point) override;

  // Adds new instances at the back or deletes the oldest from the front, at most
  // kMaxObjectSprites, then links the frames again.
  void SetInstanceCount(unsigned int n);

  DS_3D_Obj_Ctrl& Source() const { return *source_; }
  const std::vector<FrameTree>& Instances() const { return instances_; }
  const std::vector<TexturedMesh>& Meshes() const { return meshes_; }

 private:
  DS_3D_Obj_Ctrl* source_;
  std::vector<TexturedMesh> meshes_;
  std::vector<FrameTree> instances_;
  ParamBindings<DS_3DObjArray> bindings_{this};
};
