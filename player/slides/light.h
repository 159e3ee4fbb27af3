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
// Capture passes. Objects that read the scene behind them announce passes (NeedsPrepass);
// the slide counts them, and when any are announced the whole frame is drawn into the
// capture pair (BeginOffscreen). Each PassControl takes one pass: while passes remain the
// object draws on into the other texture of the pair, which starts as a copy of the scene
// so far, and the last one ends the off-screen drawing and draws the scene back onto the
// real target. `targetTexture` is what the object reads: the scene drawn before it. An
// object that then draws nothing therefore erases nothing.
//
// Consumers (IsConsumer) read a layer instead: the objects drawn since the capture began
// land alone in a cleared texture, and at the consumer the scene before them becomes the
// target again while `targetTexture` holds the isolated layer. A consumer takes its one
// pass here, in ComposeTargets; everything else takes its passes in its own Render.
//
// The capture holds the scene in image space (mode 3: the picture fills the texture, no
// camera zoom, each object shifted by its parallax), and it is drawn back through the
// camera's zoom, as the background is. Off-screen views pushed by objects (blurs,
// surfaces) are image space too: they clear the parallax, which is applied once, when
// their result is composed over the image quad.
//
// Every frame closes: EndFrame, after the slide's last pass, ends an off-screen drawing no
// pass ended, pops views left pushed, binds the back buffer and zeroes the counter.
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
  // Takes one announced pass of `counter`; `moreFollow`: another pass (another consumer, or
  // a further pass of the same object) follows before the scene is needed whole. Without
  // passes left it changes nothing.
  void PassControl(int& counter, bool moreFollow) override;
  void DrawIndexedPCTBlended(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect, D3DXHANDLE technique,
                             UINT triangles) override;
  // The same draw as DrawPrimitivesPT, in a slot of its own that a light may take over.
  void DrawPrimitivesPTAgain(const VertexMesh& mesh, ID3DXEffect* effect) override {
    DrawPrimitivesPT(mesh, effect);
  }
  bool ProvidesBackground() const override { return true; }
  IDirect3DTexture9* GetTargetTexture() override { return targetTexture.Get(); }
  ImageQuad& GetImageQuad() override { return imageQuad; }
  void DrawTextureQuad(IDirect3DTexture9* texture) override { DrawSceneTexture(texture); }
  UINT GetWidth() const override { return imageQuad.image.width; }
  UINT GetHeight() const override { return imageQuad.image.height; }

  // ---- the slide's sequence -------------------------------------------------------------
  // The background quad, the picture and the mask bars, after a device reset too.
  virtual void RestoreDeviceObjects();
  // The fixed states every object starts from, and the document's device objects when a
  // device loss released them.
  virtual void SetRenderStates();
  // The capture and the view stacks, before a device reset.
  virtual void ReleaseDeviceObjects();
  // The mask bars over everything drawn.
  virtual void Render();
  // Clears the target to opaque black and draws the background picture without parallax.
  virtual void ClearAndDrawQuad();
  virtual void Advance(float time) { camera.Advance(time); }
  // Stores the corners unless off-screen and lays the scene out; the document's scene frame
  // follows, except for an empty rectangle, which leaves it as it was.
  virtual void SetViewRect(const QuadCorners& corners);
  virtual void Activate(int mode);
  // Answers with no use here, kept in their slots for the lights that give them one.
  virtual int QueryValue(int, int, int) const { return 0; }
  virtual int QueryCount() const { return 0; }
  virtual bool QueryOff() const { return false; }
  virtual bool QueryOn() const { return true; }
  virtual bool IsCameraEnabled() const;
  // The slide show's fade quad (pre-transformed, coloured); nothing for a null quad.
  virtual void DrawQuad(const ScreenQuad* quad);
  // A textured pre-transformed quad over what is drawn.
  virtual void DrawOverlay(const ScreenQuad& quad);
  // The object pass: `objects` last to first; `counter` the capture passes announced.
  virtual void ComposeTargets(const std::vector<DS_SafePtr<QXI_RenderObj>>& objects, int& counter);
  virtual bool CollectScreenRects(std::vector<FloatRect>& rects);
  // Draws what follows into the capture's current texture, making the capture pair first
  // when the slide holds none; without one everything stays on the real target.
  virtual void BeginOffscreen();
  // Draws into the other texture of the pair (cleared when asked); returns the texture drawn
  // into before.
  virtual IDirect3DTexture9* PushTarget(bool clear);
  // Ends the off-screen drawing: the real target again (cleared to 0x00FFFFFF when asked),
  // the view rectangle from before; returns the texture drawn into last.
  virtual IDirect3DTexture9* PopTarget(bool clear);
  virtual bool SetCameraEnabled(bool enabled);
  // True while a derived light's effect needs the captured scene.
  virtual bool IsEffectActive() const { return false; }
  // The picture again, the camera's path size from it, and the view.
  virtual void RefreshImage();
  // The picture's texture with a reference of the caller's own.
  virtual void GetTexture(ComRef<IDirect3DTexture9>& out) const { out = imageQuad.image.texture; }

  // After the slide's last pass: an off-screen drawing that no pass ended goes back onto the
  // real target (with the mask bars over it), views an object left pushed are popped, the
  // back buffer is render target 0 and the counter and flags are 0, whatever the objects did.
  void EndFrame(int& counter);
  // The capture pair and the texture read from it go; the next frame that needs them makes
  // them again. The slide show calls it when the slide stops being current.
  void ReleaseCapture();

  // ---- helpers for the derived lights ---------------------------------------------------
  // A position-colour rectangle in its vertex colours under the current transforms.
  void DrawColourRect(const ColourRect& rect);
  void BuildQuad() { imageQuad.Build(); }
  // The picture of `imageLink`; a link that finds nothing lays the slide out at 800 x 600.
  void SetTextureFromLink();
  // The capture pair at n times the back buffer, n from 3 down to 1; false when even 1x fails.
  bool CreateScaledTarget() { return CreateScaledTarget(capture); }
  static bool CreateScaledTarget(PingPongTarget& target);
  // Draws `texture`, a picture of the whole scene in image space, over the target through
  // the image quad and the camera's zoom, without parallax and without blending.
  void DrawSceneTexture(IDirect3DTexture9* texture);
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
  // Copies `texture`, a texture of the capture pair, into the current target whole.
  void CarryForward(IDirect3DTexture9* texture) const;
  // Render target 0 becomes the back buffer again.
  static void BindBackBuffer();
  // The current scene context's projection mode; fit without a context.
  static int CurrentMode();

  ParamBindings<DS_2D_Light> linkControls_{this};
  // The view-state stacks. PushViewState pushes onto all of them; BeginOffscreen and
  // PopTarget use the rectangle stack alone.
  std::vector<bool> offscreenStack_;
  std::vector<int> modeStack_;
  std::vector<QuadCorners> rectStack_;
  std::vector<D3DXMATRIX> layerOffsetStack_;
  // Between BeginOffscreen and the PopTarget that ends it: the capture is the target.
  bool drawingOffscreen_ = false;
  // The current target holds a layer isolated for a consumer (cleared when the capture
  // began, or by the consumer before it), and `targetTexture` the scene under that layer.
  bool layerIsolated_ = false;
  // ComposeTargets is taking a consumer's pass.
  bool consumerPass_ = false;
};
