#pragma once
#include "core/params/area_params.h"
#include "objects/three_d/obj_3d_ctrl.h"

// Clocks: a dial and two hands per instance that show the local time. `size` is the dial's
// side in pixels; the hand rectangle, kept the square of that side around its centre, is
// what the clock covers and is hit in.
class DS_ClockConstructor : public DS_3D_Obj_Ctrl {
 public:
  static constexpr int kVersion = 1;

  // Centred on the scene.
  DS_ClockConstructor();
  DS_ClockConstructor(const DS_ClockConstructor& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Two records of the model: the dial with `texture`, the hands with `handsTexture`.
  void LoadMeshes(std::vector<TexturedMesh>& meshes) override;
  // Every root to the dial record, every pair of hands to the hands record.
  void LinkFrames(const std::vector<FrameTree>& instances, std::vector<TexturedMesh>& meshes) override;
  DS_Frame* CreateInstance() override;
  DS_3D_Obj_Ctrl* Clone() const override { return new DS_ClockConstructor(*this); }
  // The hand rectangle.
  void GetViewQuad(QuadCorners& quad) const override;
  bool HitTest(float x, float y) override;

  MediaRectangle handRect;
  DS_ImageFileLink handsTexture;

 private:
  // The dial record takes the new texture.
  void OnTextureChanged();

  std::vector<TexturedMesh>* meshes_ = nullptr;
  ParamBindings<DS_ClockConstructor> bindings_{this};
};
