/*
 * Keeps the per-thread scene context. SetupProjection, also reached through SetSceneRect, builds
 * the projection over the render target, the view, local view and inverse view from the fitted
 * scene rectangle, and the mask bars; SetZoom builds the camera matrix. MakeWorldMatrix combines
 * an object matrix with zoom or base world and the layer offset. ClientToScene inverts the view
 * for hit tests and yields nothing until SetupProjection has run.
 */
#include "player/render/scene_context.h"

#include "core/params/area_params.h"
#include "core/registry/thread_slots.h"
#include "player/render/device.h"
#include "player/textures/texture_helpers.h"

namespace {

enum MaskBar { kTop, kLeft, kBottom, kRight };
constexpr float kBar = 1000;  // thickness of a mask bar, scene units

}  // namespace

SceneContext::SceneContext() {
  // Every matrix starts as identity, so the base world and layer offset leave objects unchanged
  // until they are set.
  for (D3DXMATRIX* m : {&projection_, &view_, &localView_, &inverseView_, &baseWorld_, &zoom_, &layerOffset_})
    D3DXMatrixIdentity(m);
}

SceneContext::~SceneContext() {
  if (Current() == this) MakeCurrent(nullptr);
}

SceneContext* SceneContext::Current() { return CurrentSceneContextSlot().Get(); }

void SceneContext::MakeCurrent(SceneContext* context) { CurrentSceneContextSlot().Set(context); }

FloatRect SceneContext::FitAspectRect(const FloatRect& scene, int mode, float width, float height) {
  const FloatRect whole{0, 0, width, height};
  // Only fit and fill keep the aspect; any other mode, or a scene without a positive size (NaN
  // included), takes the whole area.
  if ((mode != kFit && mode != kFill) || !(scene.width > 0) || !(scene.height > 0)) return whole;
  const float r = scene.height / scene.width;
  const bool taller = r > height / width;
  // Fitting a taller scene, or filling with a wider one, uses the whole height.
  if (taller == (mode == kFit)) return {(width - height / r) / 2, 0, height / r, height};
  return {0, (height - r * width) / 2, width, r * width};
}

void SceneContext::SetupProjection(const FloatRect& view, const FloatRect& scene, int mode) {
  sceneWidth_ = scene.width;
  sceneHeight_ = scene.height;
  viewWidth_ = view.width;
  viewHeight_ = view.height;
  projectionMode_ = mode;
  const FloatRect f = FitAspectRect(scene, mode, view.width, view.height);

  const D3DSURFACE_DESC target = GetRenderTargetDesc();
  // Pixels map with y down and z within ±5000; without a render target the projection keeps its
  // last value.
  if (target.Width > 0 && target.Height > 0)
    D3DXMatrixOrthoOffCenterLH(&projection_, 0, static_cast<float>(target.Width),
                               static_cast<float>(target.Height), 0, -5000, 5000);

  D3DXMATRIX scaling, translation;
  // A scene without a size scales by 1 rather than dividing by zero.
  D3DXMatrixScaling(&scaling, scene.width > 0 ? f.width / scene.width : 1,
                    scene.height > 0 ? f.height / scene.height : 1, 1);
  D3DXMatrixTranslation(&translation, view.x + f.x, view.y + f.y, 0);
  D3DXMatrixMultiply(&view_, &scaling, &translation);
  // A singular view, such as one of zero size, falls back to an identity inverse.
  if (!D3DXMatrixInverse(&inverseView_, nullptr, &view_)) D3DXMatrixIdentity(&inverseView_);
  D3DXMatrixTranslation(&translation, f.x, f.y, 0);
  // The local view is the same mapping without the view rectangle's own origin.
  D3DXMatrixMultiply(&localView_, &scaling, &translation);
  laidOut_ = true;

  const float w = sceneWidth_, h = sceneHeight_;
  // Each bar is a strip kBar thick beyond one scene edge; the bars overlap at the corners,
  // covering everything outside the scene out to kBar.
  const D3DXVECTOR3 bars[4][4] = {
      {{w + kBar, -kBar, 0}, {w + kBar, 0, 0}, {-kBar, -kBar, 0}, {-kBar, 0, 0}},
      {{-kBar, -kBar, 0}, {0, -kBar, 0}, {-kBar, h + kBar, 0}, {0, h + kBar, 0}},
      {{-kBar, h + kBar, 0}, {-kBar, h, 0}, {w + kBar, h + kBar, 0}, {w + kBar, h, 0}},
      {{w + kBar, h + kBar, 0}, {w, h + kBar, 0}, {w + kBar, -kBar, 0}, {w, -kBar, 0}},
  };
  for (int i = kTop; i <= kRight; ++i) maskRects_[i].SetCorners(bars[i]);
}

void SceneContext::SetSceneRect(const QuadCorners& viewCorners, const ImageRef& image, uint32_t sceneWidth,
                                uint32_t sceneHeight, int mode, bool offScreen) {
  const QuadCorners::Corner* c = viewCorners.corners;
  // The rectangle is read from strip corners: x and width from bottom-left and top-right, y and
  // height from top-left and bottom-right.
  const FloatRect view{c[0].x, c[1].y, c[3].x - c[0].x, c[2].y - c[1].y};
  SetupProjection(view, {0, 0, static_cast<float>(sceneWidth), static_cast<float>(sceneHeight)}, mode);
  imageWidth_ = static_cast<float>(image.width);
  imageHeight_ = static_cast<float>(image.height);
  if (camera_)
    camera_->SetupProjection(static_cast<uint32_t>(view.width), static_cast<uint32_t>(view.height),
                             image.width, image.height, mode, offScreen);
}

void SceneContext::SetZoom(uint32_t imageWidth, uint32_t imageHeight, const D3DXVECTOR3& position,
                           float scale, bool on) {
  zoomOn_ = on;
  // Scene 800 x 600, position (500, 300), scale 2: the position moves to (400, 300), is offset to
  // (0, 0), scaled, then moved back to (400, 300), the scene centre.
  const float cx = sceneWidth_ / 2, cy = sceneHeight_ / 2;
  D3DXMATRIX toCentre, fromCentre, scaling, back;
  D3DXMatrixTranslation(&toCentre, cx - position.x, cy - position.y, 0);
  D3DXMatrixTranslation(&fromCentre, -cx, -cy, 0);
  D3DXMatrixScaling(&scaling, scale, scale, 1);
  D3DXMatrixTranslation(&back, cx, cy, 0);
  zoom_ = toCentre * fromCentre * scaling * back;
  // The offset measures the position from the image centre, not the scene centre.
  cameraOffset_.x = static_cast<float>(imageWidth) * 0.5f - position.x;
  cameraOffset_.y = static_cast<float>(imageHeight) * 0.5f - position.y;
}

void SceneContext::MakeWorldMatrix(D3DXMATRIX* out, const D3DXMATRIX& object) const {
  // Pass-through takes the object matrix as it is; otherwise the zoom applies when on and the base
  // world when off.
  if (projectionMode_ == kPassThrough)
    *out = object;
  else
    D3DXMatrixMultiply(out, &object, zoomOn_ ? &zoom_ : &baseWorld_);
  // The layer offset follows the zoom only while zoom is on, so parallax appears only with the
  // camera.
  if (zoomOn_) D3DXMatrixMultiply(out, out, &layerOffset_);
}

void SceneContext::SetWorldTransform(const D3DXMATRIX& object) const {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  D3DXMATRIX world;
  MakeWorldMatrix(&world, object);
  device->SetTransform(D3DTS_WORLD, &world);
}

std::optional<D3DXVECTOR2> SceneContext::ClientToScene(float x, float y) const {
  if (!laidOut_) return std::nullopt;
  const D3DXVECTOR4 client(x, y, 0, 1);
  D3DXVECTOR4 scene, zoomed;
  D3DXVec4Transform(&scene, &client, &inverseView_);
  D3DXVec4Transform(&zoomed, &scene, &zoom_);
  return D3DXVECTOR2(zoomed.x, zoomed.y);
}

void SceneContext::ResetMaskRects() {
  for (ColourRect& bar : maskRects_) bar.Set({0, 0, 0, 0}, 0xFF000000);
}

void SceneContext::DrawMaskRects() const {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  // The bars use the view and projection with the base world, not the zoom, so they stay at the
  // scene edges while the camera moves.
  device->SetTransform(D3DTS_VIEW, &view_);
  device->SetTransform(D3DTS_PROJECTION, &projection_);
  device->SetTransform(D3DTS_WORLD, &baseWorld_);
  DrawInVertexColours(device, {&maskRects_[0], &maskRects_[1], &maskRects_[2], &maskRects_[3]});
}

bool ContainsScreenPoint(const MediaRectangle& rectangle, float x, float y) {
  const SceneContext* context = SceneContext::Current();
  const std::optional<D3DXVECTOR2> p = context ? context->ClientToScene(x, y) : std::nullopt;
  if (!p) return false;
  const auto edge = [](const MediaParamT<int>& e) { return static_cast<float>(e.Value()); };
  return edge(rectangle.left) <= p->x && p->x <= edge(rectangle.right) && edge(rectangle.top) <= p->y &&
         p->y <= edge(rectangle.bottom);
}
