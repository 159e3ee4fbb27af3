#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/links/image_file_link.h"
#include "core/params/param_bindings.h"
#include "core/params/safe_ptr.h"
#include "core/registry/registry.h"
#include "player/render/ab_render.h"
#include "player/render/image_quad.h"
#include "player/render/light_camera.h"
#include "player/render/quad_corners.h"
#include "player/render/screen_quad.h"
#include "player/textures/ping_pong_target.h"

class QXI_RenderObj;
class SceneContext;

// The renderer of a slide and the base of the two-dimensional lights. It shows the slide's
// background picture, owns the slide's camera, lays the scene out on the thread's scene
// context, and draws the slide's run-time objects last to first, each shifted by its depth.
//
// Objects that read the scene behind them (consumers) get it through a capture: the objects
// drawn since the capture began land alone in a cleared texture of the capture pair, and at
// the consumer the scene before them becomes the target again while `targetTexture` holds
// the isolated layer. The slide's pass counter says how many capture passes remain.
class DS_2D_Light : public DS_ABRender, public DS_IOF_Item, public IOF_Family<DS_2D_Light> {
 public:
  // passFlags bits.
  static constexpr uint32_t kCapturing = 1u << 0;
  static constexpr uint32_t kMoreConsumers = 1u << 1;
  static constexpr uint32_t kPremultipliedBefore = 1u << 3;
  static constexpr uint32_t kAddNext = 1u << 4;

  DS_2D_Light();
  ~DS_2D_Light() override;
  DS_2D_Light(const DS_2D_Light&) = delete;
  DS_2D_Light& operator=(const DS_2D_Light&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 2 on: the picture link; version 3 on: the camera.
  void Load(DS_IOF_Archive& archive, int version);

  // ---- the drawing interface ------------------------------------------------------------
  void PushViewState(UINT width, UINT height, int mode) override;
  void PopViewState() override;
  void DrawIndexedPT(const GridMesh& mesh, ID3DXEffect* effect) override;
  void DrawPrimitivesPT(const VertexMesh& mesh, ID3DXEffect* effect) override;
  void DrawIndexedPCTRange(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect, UINT startIndex,
                           UINT triangles) override;
  void DrawIndexedPCT(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect) override;
  void DrawSpriteMesh(const TexturedMesh& mesh) override;
  void DrawObject(const SpriteArrayDrawable& object) override;
  void DrawFrameTree(const TexturedMesh& mesh) override;
  void DrawMesh(PreparedMesh& mesh, int argument) override;
  void PassControl(int& counter, bool moreFollow) override;
  void DrawIndexedPCTBlended(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect, D3DXHANDLE technique,
                             UINT triangles) override;
  IDirect3DTexture9* GetTargetTexture() override { return targetTexture.Get(); }
  ImageQuad& GetImageQuad() override { return imageQuad; }
  UINT GetWidth() const override { return imageQuad.image.width; }
  UINT GetHeight() const override { return imageQuad.image.height; }

  // ---- the slide's sequence -------------------------------------------------------------
  // The background quad, the picture and the mask bars, after a device reset too.
  virtual void RestoreDeviceObjects();
  // The fixed states every object starts from; the document's device objects; the capture.
  virtual void SetRenderStates();
  virtual void ReleaseDeviceObjects();
  // The mask bars over everything drawn.
  virtual void Render();
  // Clears the target to opaque black and draws the background picture without parallax.
  virtual void ClearAndDrawQuad();
  virtual void Advance(float time) { camera.Advance(time); }
  virtual void SetViewRect(const QuadCorners& corners);
  virtual void Activate(int mode);
  virtual bool IsCameraEnabled() const;
  // The slide show's fade quad (pre-transformed, coloured); nothing for a null quad.
  virtual void DrawQuad(const ScreenQuad* quad);
  // A textured pre-transformed quad over what is drawn.
  virtual void DrawOverlay(const ScreenQuad& quad);
  // The object pass: `objects` last to first; `counter` the capture passes announced.
  virtual void ComposeTargets(const std::vector<DS_SafePtr<QXI_RenderObj>>& objects, int& counter);
  virtual bool CollectScreenRects(std::vector<FloatRect>& rects);
  // Draws what follows into the capture's current texture.
  virtual void BeginOffscreen();
  virtual IDirect3DTexture9* PushTarget(bool clear);
  virtual IDirect3DTexture9* PopTarget(bool clear);
  virtual bool SetCameraEnabled(bool enabled);
  // True while a derived light's effect needs the captured scene.
  virtual bool IsEffectActive() const { return false; }
  // The picture again, the camera's path size from it, and the view.
  virtual void RefreshImage();
  // The picture's texture with a reference of the caller's own.
  virtual void GetTexture(ComRef<IDirect3DTexture9>& out) const { out = imageQuad.image.texture; }

  // ---- helpers for the derived lights ---------------------------------------------------
  void DrawColourRect(const ColourRect& rect);
  void BuildQuad() { imageQuad.Build(); }
  void SetTextureFromLink();
  // The capture pair at n times the back buffer, n from 3 down to 1; false when even 1x fails.
  bool CreateScaledTarget() { return CreateScaledTarget(capture); }
  static bool CreateScaledTarget(PingPongTarget& target);
  // Draws `texture` over the target through the background quad.
  void DrawTextureQuad(IDirect3DTexture9* texture);
  // Lays the scene out through the camera for `viewRect`.
  void ApplyView(int viewMode, bool offScreen);

  uint32_t passFlags = 0;
  DS_ImageFileLink imageLink{5, L"assetpak.dll"};
  DSM_Camera camera;
  ImageQuad imageQuad;
  ComRef<IDirect3DTexture9> targetTexture;
  int mode = 0;
  PingPongTarget capture;
  QuadCorners viewRect;
  bool offscreen = false;

 private:
  // View and projection from the current context, the world for `frame`; false without one.
  bool SetTransforms(const DS_Frame& frame) const;
  // The capture blend override of the passes that write into the capture.
  void ApplyBlendOverride() const;
  // Every pass of the effect's current technique around `draw`.
  template <class Draw>
  static void ForEachPass(ID3DXEffect* effect, Draw&& draw);
  // Each node of the mesh with its own world matrix; `otherSide` flips every cull mode.
  void DrawNodes(const TexturedMesh& mesh, bool otherSide);

  ParamBindings<DS_2D_Light> linkControls_{this};
  // The view-state stacks. PushViewState pushes onto all three; BeginOffscreen and
  // PopTarget use the rectangle stack alone.
  std::vector<bool> offscreenStack_;
  std::vector<int> modeStack_;
  std::vector<QuadCorners> rectStack_;
  // Between BeginOffscreen and the PopTarget that ends it: the capture is the target.
  bool drawingOffscreen_ = false;
};
