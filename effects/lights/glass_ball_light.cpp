/*
 * Renders a slide's picture inside a glass ball. Advance steps a phase held in static state and so
 * shared by every instance. For motions 1 and 2 it scrolls two copies of the picture; for motion 3
 * it swings the ball. SetViewRect turns the view rectangle, the scene size and the camera zoom
 * into the gradient quad, four bars, and the scale, offset and share fields that SetBallTransforms
 * reads. RestoreDeviceObjects loads the overlay and background images, builds the bump, gradient
 * and mask textures and the ball square, then lays out the view. Render draws the gradient, the
 * picture bent through the bump map, the overlays, the masked background and the bars.
 */
#include "effects/lights/glass_ball_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/links/file_link_key.h"
#include "core/params/param_archive.h"
#include "effects/lights/light_helpers.h"
#include "player/document/doc_res_manager.h"
#include "player/render/buffer_lock.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"
#include "player/render/view_camera.h"
#include "player/textures/texture_helpers.h"

// These three are static, so every glass ball shares one swing clock. The first Advance with
// motion starts it.
float DS_GlassBallLight::phase_ = 0.0f;
float DS_GlassBallLight::lastTime_ = 0.0f;
bool DS_GlassBallLight::timed_ = false;

namespace {

float FiniteOr(float value, float otherwise) { return std::isfinite(value) ? value : otherwise; }

// Moves a screen rectangle's corners to (x0, y0)-(x1, y1), in strip order; the rest of
// each vertex stays.
void MoveRect(ColourRect& rect, float x0, float y0, float x1, float y1) {
  // The corners go (x0, y1), (x0, y0), (x1, y1), (x1, y0), which draws two triangles as a strip.
  const D3DXVECTOR3 corners[4] = {{x0, y1, 0.0f}, {x0, y0, 0.0f}, {x1, y1, 0.0f}, {x1, y0, 0.0f}};
  rect.SetCorners(corners);
}

// A managed one-level texture written by `write(bits, pitch)`; none when it cannot be made
// or locked.
template <class Write>
ComRef<IDirect3DTexture9> MakeTexture(UINT side, D3DFORMAT format, Write&& write) {
  ComRef<IDirect3DTexture9> texture;
  IDirect3DDevice9* d = CurrentDevice();
  // A failed creation or lock returns none, and the ComRef releases any texture already made.
  if (!d || FAILED(D3DXCreateTexture(d, side, side, 1, 0, format, D3DPOOL_MANAGED, texture.Receive())))
    return nullptr;
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
  // The writer gets the locked pitch, which can exceed the row's width in bytes, so rows must step
  // by pitch.
  write(static_cast<uint8_t*>(locked.pBits), static_cast<int>(locked.Pitch));
  texture->UnlockRect(0);
  return texture;
}

ComRef<IDirect3DTexture9> LinkTexture(DS_DocResManager* document, const DS_ImageFileLink& link) {
  if (!document) return nullptr;
  const LoadedImage& loaded = document->GetImageTextures(link);
  // Only the first frame of the image is used.
  return loaded.textures.empty() ? nullptr : loaded.textures.front();
}

}  // namespace

DS_GlassBallLight::~DS_GlassBallLight() = default;

// ---- the stored form ----------------------------------------------------------------------

bool DS_GlassBallLight::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_GlassBallLight", kVersion);
  // Each link is recorded with the document before its key is written, so the project saves the
  // images. Without a document only the keys are stored.
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  for (const DS_ImageFileLink* link : {&firstOverlay, &secondOverlay, &thirdOverlay, &backgroundImage}) {
    if (document) document->StoreImageLink(*link);
    WriteFileLinkKey(archive, link->Value());
  }
  archive->WriteUInt(swingSpeed.Value());
  archive->WriteInt(ballPosition.Value().first);
  archive->WriteInt(ballPosition.Value().second);
  archive->WriteUInt(ballSize.Value());
  archive->WriteUInt(ballDepth.Value());
  // The five integer parameters are written in the order Load reads them.
  for (const auto* param :
       {&showFirstOverlay, &showSecondOverlay, &showThirdOverlay, &frameMode, &backgroundMotion})
    archive->WriteInt(param->Value());
  archive->WriteInt(static_cast<int>(gradientTop.Value()));
  archive->WriteInt(static_cast<int>(gradientBottom.Value()));
  return DS_2D_Light::Save(archive);
}

void DS_GlassBallLight::Load(DS_IOF_Archive& archive, int version) {
  for (DS_ImageFileLink* link : {&firstOverlay, &secondOverlay, &thirdOverlay, &backgroundImage})
    ReadImageFileLink(archive, *link);
  LoadParam(archive, swingSpeed);
  LoadParam(archive, ballPosition);
  LoadParam(archive, ballSize);
  LoadParam(archive, ballDepth);
  for (auto* param :
       {&showFirstOverlay, &showSecondOverlay, &showThirdOverlay, &frameMode, &backgroundMotion})
    LoadParam(archive, *param);
  LoadParam(archive, gradientTop);
  LoadParam(archive, gradientBottom);
  // The first version stored the speed on another scale.
  if (version < 2) swingSpeed.Set(swingSpeed.Value() * 2 / 3 + 33);
  DS_2D_Light::Load(archive, archive.ReadParentVersion());
}

// ---- the view and the motion --------------------------------------------------------------

void DS_GlassBallLight::SetViewRect(const QuadCorners& corners) {
  DS_2D_Light::SetViewRect(corners);
  const QuadCorners::Corner* r = corners.corners;
  // The width is corner 3's x minus corner 0's, and the height is corner 2's y minus corner 1's.
  const float wv = r[3].x - r[0].x, hv = r[2].y - r[1].y;
  // The stored activation is applied and the camera updated before the scene size and zoom are
  // read. Activation 1 is applied at the end.
  ApplyView(activation_, false);
  UpdateCamera();
  const SceneContext* context = SceneContext::Current();
  const float sw = context ? context->SceneWidth() : 0.0f, sh = context ? context->SceneHeight() : 0.0f;
  // An empty view or scene lays nothing out: every value below would divide by 0.
  if (!(wv >= 1.0f && hv >= 1.0f && sw > 0.0f && sh > 0.0f)) return;
  // These are stored only past the check, and SetBallTransforms still tests them for 0 before
  // dividing.
  viewWidth_ = wv;
  viewHeight_ = hv;
  const float wt = std::trunc(wv), ht = std::trunc(hv);
  QuadCorners fitted;
  // The scene is fitted inside the truncated view size; on-screen it is also scaled to the back
  // buffer.
  fitted.SetFitted(sw, sh, wt, ht);
  if (!offscreen) fitted.ScaleToBackBuffer(wt, ht);
  const float l = fitted.corners[0].x, t = fitted.corners[1].y;
  const float rf = fitted.corners[3].x, b = fitted.corners[2].y;

  const ViewCamera* view = context->Camera();
  D3DXMATRIX m = Identity();
  if (view) m = view->zoom;
  // sx_ and sy_ are the zoom's scale. offX_ and offY_ are its translation rescaled from the scene
  // to the fitted size: 100 on a fitted width of 800 in a 1000-wide scene gives 80.
  sx_ = m._11;
  sy_ = m._22;
  offX_ = m._41 * (rf - l) / sw;
  offY_ = m._42 * (b - t) / sh;
  // The gradient quad covers the fitted rectangle, zoomed by the scale and moved by the offset.
  MoveRect(gradientQuad_, l + offX_, t + offY_, l + (rf - l) * sx_ + offX_, t + (b - t) * sy_ + offY_);

  const float ws = sx_ * (rf - l), hs = sy_ * (b - t);
  // tX_ is the zoomed width's share of itself plus a margin on each side. With ws = 800, sx_ = 1
  // and l = 99.5, the result is 800 / (800 + 2 * 100) = 0.8. A non-finite result falls back to 1.
  tX_ = FiniteOr(ws / (ws + 2.0f * (std::trunc(sx_ * l) + 1.0f)), 1.0f);
  tY_ = FiniteOr(hs / (hs + 2.0f * (std::trunc(sy_ * t) + 1.0f)), 1.0f);

  const ViewCamera::ZoomRecord zoom = view ? view->zoomRecord : ViewCamera::ZoomRecord{};
  // The zoom record shifts and, through its inverse factors, can flip the picture's edges. The
  // bars are placed against these edges.
  const float lx = l + zoom.inverseX * zoom.offsetX * ws / sw;
  const float rx = lx + zoom.inverseX * (rf - l);
  const float ty = t + zoom.inverseY * zoom.offsetY * hs / sh;
  const float by = ty + zoom.inverseY * (b - t);
  const float h = std::trunc(by - ty), w = std::trunc(rx - lx);
  const float across = std::trunc(lx) + 1.0f, down = std::trunc(ty) + 1.0f;
  // Two bars run down the left of the picture and right of it, each `across` wide. The other two
  // run along the top and below it, each `down` high.
  MoveRect(bars_[0], 0.0f, 0.0f, across, h);
  MoveRect(bars_[1], rx, 0.0f, rx + across, h);
  MoveRect(bars_[2], 0.0f, 0.0f, w, down);
  MoveRect(bars_[3], 0.0f, by, w, by + down);

  UpdateCamera();
  ApplyView(1, false);
}

void DS_GlassBallLight::Activate(int viewMode) {
  // In framed mode the caller's view mode is kept; any other frame mode forces activation 2.
  activation_ = frameMode.Value() == 1 ? viewMode : 2;
  DS_2D_Light::Activate(viewMode);
}

void DS_GlassBallLight::PlacePictures(float frac) {
  D3DSURFACE_DESC target = GetBackBufferDesc();
  // With a capture target the pictures are sized to the capture; otherwise they are sized to the
  // back buffer.
  if (capture.Current()) {
    target.Width = capture.Width();
    target.Height = capture.Height();
  }
  const float w = static_cast<float>(target.Width), h = static_cast<float>(target.Height);
  // The second copy sits one width to the left of the first, so any fraction in 0..1 covers the
  // target. At 0.25 they span 0.25w..1.25w and -0.75w..0.25w.
  MoveRect(pictures_[0], w * frac, 0.0f, w * frac + w, h);
  MoveRect(pictures_[1], w * (frac - 1.0f), 0.0f, w * frac, h);
}

void DS_GlassBallLight::Advance(float time) {
  DS_2D_Light::Advance(time);
  // The layout is recomputed on every step, before the motion.
  SetViewRect(viewRect);
  const int motion = backgroundMotion.Value();
  if (motion == 0) {
    // Motion 0 holds the ball still and leaves the shared phase and its time untouched.
    swing_ = 0.0f;
    return;
  }
  // The first advance with motion sets the shared start time, so that step adds no phase.
  if (!timed_) {
    lastTime_ = time;
    timed_ = true;
  }
  // A clock that is not finite would leave every ball's phase NaN for good.
  const float phase = phase_ + (time - lastTime_) * swingSpeed.ScaledValue() * 0.0625f;
  if (std::isfinite(phase)) phase_ = phase;
  swing_ = 0.0f;
  if (motion == 1 || motion == 2) {
    // Motions 1 and 2 scroll in opposite directions at half the phase rate, and only the fraction
    // is used: f = -1.3 gives 0.7.
    const float f = phase_ * (motion == 1 ? -0.5f : 0.5f);
    PlacePictures(f - std::floor(f));
  } else if (motion == 3) {
    swing_ = SwingValue(phase_);
  }
  // A non-finite time is not kept, so the next finite step measures from the last good one.
  if (std::isfinite(time)) lastTime_ = time;
}

// ---- device objects -----------------------------------------------------------------------

void DS_GlassBallLight::MakeTextures() {
  // All three textures are made anew on each restore; any that fail stay null.
  bump_ = MakeTexture(kBumpSide, D3DFMT_V16U16, WriteBumpMap);
  const unsigned long top = gradientTop.Value(), bottom = gradientBottom.Value();
  // The gradient takes the two colours as they are now, so a colour change shows only after the
  // next restore.
  gradient_ = MakeTexture(256, D3DFMT_A8R8G8B8,
                          [&](uint8_t* bits, int pitch) { WriteGradient(bits, pitch, top, bottom); });
  mask_ = MakeTexture(kMaskSide, D3DFMT_A8, WriteCircleMask);
}

void DS_GlassBallLight::RestoreDeviceObjects() {
  DS_2D_Light::RestoreDeviceObjects();
  ApplyView(mode, offscreen);
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  const DS_ImageFileLink* links[3] = {&firstOverlay, &secondOverlay, &thirdOverlay};
  // Overlays with no document or no image stay null, and Render checks for that before drawing
  // them.
  for (int i = 0; i < 3; ++i) overlays_[i] = LinkTexture(document, *links[i]);
  MakeTextures();

  const SceneContext* context = SceneContext::Current();
  const QuadCorners scene =
      context ? QuadCorners::Rect(context->SceneWidth(), context->SceneHeight()) : QuadCorners::Rect(0, 0);
  // Every quad starts over the whole scene; SetViewRect and PlacePictures move them afterwards.
  gradientQuad_.SetTextured(gradient_.Get(), scene);
  for (ScreenQuad& picture : pictures_) picture.SetTextured(nullptr, scene);
  for (ScreenQuad& bar : bars_) bar.SetSolid(scene, 0xFF000000);
  // The old square is released first, so a failed creation leaves none, and DrawSquare then binds
  // textures but draws nothing.
  square_.Reset();
  if (CurrentDevice() &&
      SUCCEEDED(CreateManagedVertexBuffer(square_, 4 * sizeof(DX_V::PT2), DX_V::PT2::kFVF)))
    WriteLocked<DX_V::PT2>(square_.Get(), WriteBallSquare);

  background_ = LinkTexture(document, backgroundImage);
  const bool framed = frameMode.Value() == 1;
  // In framed mode the background image surrounds the ball; any other frame mode uses the
  // gradient.
  ballBackground_ = framed ? background_ : gradient_;
  activation_ = framed ? 1 : 2;
  // The layout is computed twice in a row; the second pass starts from the view state the first
  // one leaves.
  SetViewRect(viewRect);
  SetViewRect(viewRect);
}

void DS_GlassBallLight::SetRenderStates() {
  DS_2D_Light::SetRenderStates();
  SetViewRect(viewRect);
}

// ---- drawing --------------------------------------------------------------------------------

void DS_GlassBallLight::BallTargetSize(float* w, float* h) const {
  // Off-screen the ball is sized to the truncated view rectangle; on-screen it is sized to the
  // back buffer.
  if (offscreen) {
    const QuadCorners::Corner* r = viewRect.corners;
    *w = std::trunc(r[3].x - r[0].x);
    *h = std::trunc(r[2].y - r[1].y);
    return;
  }
  const D3DSURFACE_DESC backBuffer = GetBackBufferDesc();
  *w = static_cast<float>(backBuffer.Width);
  *h = static_cast<float>(backBuffer.Height);
}

void DS_GlassBallLight::SetBallTransforms(bool swing) {
  IDirect3DDevice9* d = CurrentDevice();
  float w = 0.0f, h = 0.0f;
  BallTargetSize(&w, &h);
  // Nothing is set without a device or with any empty size, because every ratio below divides by
  // these values.
  if (!d || !(w > 0.0f && h > 0.0f && viewWidth_ > 0.0f && viewHeight_ > 0.0f)) return;
  const std::pair<int, int> at = ballPosition.Value();
  const float cd = camera_.distance, aspect = viewWidth_ / viewHeight_;
  // With no zoom and no offset the position is scaled by cd / 600, and x is negated. At a distance
  // of 600, a position of (100, 100) gives wx = -100 and wy = 100.
  float wx =
      ((static_cast<float>(at.first) + 250.0f) * sx_ - 250.0f + 500.0f * offX_ / w / tX_) * cd / -600.0f;
  float wy =
      ((static_cast<float>(at.second) + 250.0f) * sy_ - 250.0f + 500.0f * offY_ / h / tY_) * cd / 600.0f;
  if (frameMode.Value() == 1) {
    // In framed mode x also stretches by the view aspect, and both axes shrink by the margin
    // shares.
    wx *= aspect * tX_;
    wy *= tY_;
  }
  wx = FiniteOr(wx, 0.0f);
  wy = FiniteOr(wy, 0.0f);
  D3DXMATRIX world, view, projection;
  // The ball sits at (wx, wy) on the plane z = 0, seen from cd along z with a 45-degree field of
  // view.
  D3DXMatrixTranslation(&world, wx, wy, 0.0f);
  const D3DXVECTOR3 eye(0.0f, 0.0f, cd), target(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &target, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, aspect, 1.0f, 3000.0f);
  d->SetTransform(D3DTS_WORLD, &world);
  d->SetTransform(D3DTS_VIEW, &view);
  d->SetTransform(D3DTS_PROJECTION, &projection);

  const UINT width = GetWidth(), height = GetHeight();
  float ex = 0.0f, ey = 0.0f;
  if (swing) {
    // k falls as depth rises: a ballDepth of 50 gives 1.5 - 25 * 0.01 = 1.25.
    const float k = 1.5f - std::trunc(static_cast<float>(ballDepth.Value()) / 2.0f) * 0.02f * 0.5f;
    // A light taller than wide would make the quotient 0 and the offset infinite.
    const float q = static_cast<float>(std::max(1u, width / std::max(1u, height)));
    // The swing shifts the sampled picture sideways by c4 times swing_, offset by the ball's own x
    // scaled by k.
    ex = camera_.c4 * swing_ - (wx / w) * k / q;
    ey = (wy / h) * k;
  }
  const SceneContext* context = SceneContext::Current();
  float fitAspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  // In the unswung pass with framing, stage 1 is fitted to the scene's aspect instead of the
  // light's.
  if (!swing && frameMode.Value() != 0 && context && context->SceneHeight() > 0.0f)
    fitAspect = context->SceneWidth() / context->SceneHeight();
  D3DXMATRIX fit;
  D3DXMatrixPerspectiveFovLH(&fit, D3DX_PI / 4, FiniteOr(fitAspect, 1.0f), 1.0f, 3000.0f);
  // The swung pass projects at the camera's c2 depth; the other pass projects at the vertical
  // share tY_.
  const float depth = std::fabs(cd) * (swing ? camera_.c2 : tY_);
  const float n = fit._33 * depth + fit._34;
  D3DXMATRIX& m = stage1Matrix_;
  // Stage 1's matrix maps camera-space positions to texture space: half the projection's scale
  // over n, with y flipped. Non-finite scales become 0.
  m._11 = FiniteOr(fit._11 / n * 0.5f, 0.0f);
  m._22 = FiniteOr(fit._22 / n * -0.5f, 0.0f);
  // Only the fraction of the x shift is kept and then centred at 0.5; y is centred without
  // wrapping.
  m._41 = ex - std::floor(ex) + 0.5f;
  m._42 = ey + 0.5f;
  m._12 = m._21 = m._31 = m._32 = 0.0f;
  d->SetTransform(D3DTS_TEXTURE1, &m);
  // Stage 1 takes camera-space positions as its coordinates, passes them through this matrix and
  // keeps two components.
  d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1 | D3DTSS_TCI_CAMERASPACEPOSITION);
}

void DS_GlassBallLight::DrawSquare(IDirect3DTexture9* stage0, IDirect3DTexture9* stage1) const {
  IDirect3DDevice9* d = CurrentDevice();
  d->SetTexture(0, stage0);
  d->SetTexture(1, stage1);
  // With no stage 1 texture the stage is disabled, so stage 0's result passes through alone.
  d->SetTextureStageState(1, D3DTSS_COLOROP, stage1 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
  if (!square_) return;
  d->SetFVF(DX_V::PT2::kFVF);
  d->SetStreamSource(0, square_.Get(), 0, sizeof(DX_V::PT2));
  d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void DS_GlassBallLight::Render() {
  IDirect3DDevice9* d = CurrentDevice();
  // Without a device, or while suspended, only the base renders.
  if (!d || suspended.Value() != 0) {
    DS_2D_Light::Render();
    return;
  }
  if (!capture.Current()) {
    // Without a capture pair nothing was drawn off-screen: the target stays as drawn.
    PopTarget(false);
    DS_2D_Light::Render();
    return;
  }
  // The copying passes use no blending and take colour and alpha from stage 0 alone.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  const int motion = backgroundMotion.Value();
  if (motion == 1 || motion == 2) {
    // The texture PushTarget returns is drawn through both picture quads, shifted by
    // PlacePictures.
    d->SetTexture(0, PushTarget(true));
    for (const ScreenQuad& picture : pictures_) picture.DrawPrimitives(d);
  }
  // The picture drawn so far becomes the texture the ball bends.
  IDirect3DTexture9* picture = PopTarget(false);

  // The gradient is drawn first as the backdrop.
  d->SetTexture(0, gradientQuad_.Texture());
  gradientQuad_.DrawPrimitives(d);

  // The picture through the bump map, bent by each texel's full offset.
  SetBallTransforms(true);
  d->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(1.0f));
  d->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(0.0f));
  d->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(0.0f));
  d->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(1.0f));
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  DrawSquare(bump_.Get(), picture);
  // The unswung transforms set here leave the stage 1 matrix that the masked-background pass
  // starts from.
  SetBallTransforms(false);

  // Overlays blend by their own alpha, with colour modulated by the vertex diffuse.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // An overlay whose image is missing is left out rather than drawn as an opaque square.
  if (showFirstOverlay.Value() != 0 && overlays_[0]) DrawSquare(overlays_[0].Get(), nullptr);
  if (showSecondOverlay.Value() != 0 && overlays_[1]) DrawSquare(overlays_[1].Get(), nullptr);

  // The background outside the circle, the mask's alpha carried through stage 1.
  float w = 0.0f, h = 0.0f;
  BallTargetSize(&w, &h);
  // The background matrix undoes the zoom: the scales are divided by sx_ and sy_, and the
  // margin-corrected offset is removed before dividing.
  D3DXMATRIX m = stage1Matrix_;
  m._11 /= sx_;
  m._22 /= sy_;
  m._41 = (m._41 - offX_ / w / tX_) / sx_;
  m._42 = (m._42 - offY_ / h / tY_) / sy_;
  // The new matrix is kept only if rows 0, 1 and 3 are finite; otherwise the previous stage 1
  // matrix stays.
  bool finite = true;
  for (float value : m.m[0]) finite = finite && std::isfinite(value);
  for (float value : m.m[1]) finite = finite && std::isfinite(value);
  for (float value : m.m[3]) finite = finite && std::isfinite(value);
  if (finite) stage1Matrix_ = m;
  d->SetTransform(D3DTS_TEXTURE1, &stage1Matrix_);
  // Stage 1 outputs the background's colour with stage 0's alpha, which comes from the circle
  // mask.
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  d->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  DrawSquare(mask_.Get(), ballBackground_.Get());
  d->SetTexture(1, nullptr);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

  // The third overlay goes over the masked background, unlike the first two.
  if (showThirdOverlay.Value() != 0 && overlays_[2]) DrawSquare(overlays_[2].Get(), nullptr);
  d->SetTexture(0, nullptr);
  // The bars appear only in framed mode with activation 1.
  if (frameMode.Value() == 1 && activation_ == 1)
    for (const ScreenQuad& bar : bars_) DrawQuad(&bar);

  // Before the base renders, stage 1's transform and coordinate source go back to plain texture
  // coordinates, stage 0 selects its texture, and blending is turned off.
  d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  DS_2D_Light::Render();
}
