/*
 * Implements a Gaussian blur over two targets and two users of it. QXI_BlurEffect redirects
 * drawing into A at a reduced size, then runs vertical and horizontal passes back and forth
 * between A and B so the result ends in A, and finally restores the saved target and pops the
 * view. QXI_BlurSurface takes its screen size from the current scene context. QXI_InnerGlowEffect
 * draws a shape into a scene-sized mask, copies it into A, blurs it and composes the glow colour
 * through the mask. BeginCapture must precede Blur, and BeginMask must precede FirstStep.
 */
#include "player/render/blur_effect.h"

#include <algorithm>

#include "player/render/ab_render.h"
#include "player/render/device.h"
#include "player/render/image_quad.h"
#include "player/render/prerender_surface.h"
#include "player/render/scene_context.h"
#include "player/textures/texture_helpers.h"

namespace {

constexpr int kPassThrough = SceneContext::kPassThrough;

void ClearTarget() { CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0); }

// A side of the blur target: side x (100 - percent) / 100, at least 1.
UINT ReducedSide(UINT side, int percent) {
  // At 25 percent, a 1920 side gives 1920 × 75 / 100.0 = 1440; at 80 percent, a 1 side gives 0.2,
  // which the cast makes 0 and the max lifts to 1.
  const double reduced = side * (100 - percent) / 100.0;
  return std::max(static_cast<UINT>(reduced), 1u);
}

}  // namespace

// ---- the blur ---------------------------------------------------------------------------

QXI_BlurEffect::QXI_BlurEffect(const QXI_BlurEffect& other)
    : QXI_PrerenderEffect(other),
      reduction(other.reduction),
      screenWidth(other.screenWidth),
      screenHeight(other.screenHeight),
      blurWidth_(other.blurWidth_),
      blurHeight_(other.blurHeight_),
      effect_(other.effect_) {}

void QXI_BlurEffect::ReleaseDeviceObjects() {
  textureA_.Reset();
  textureB_.Reset();
}

void QXI_BlurEffect::CreateTextures() {
  // Zero only before any UpdateSize, since ReducedSide never returns less than 1.
  if (blurWidth_ == 0 || blurHeight_ == 0) return;
  EnsureRegistered();
  CreateRenderTargetTexture(textureA_, blurWidth_, blurHeight_, D3DUSAGE_RENDERTARGET);
  CreateRenderTargetTexture(textureB_, blurWidth_, blurHeight_, D3DUSAGE_RENDERTARGET);
}

void QXI_BlurEffect::UpdateSize() {
  // Clamped so the targets keep at least 20 percent of each side; a negative reduction gives the
  // full screen size.
  const int percent = std::clamp(reduction.Value(), 0, 80);
  blurWidth_ = ReducedSide(screenWidth, percent);
  blurHeight_ = ReducedSide(screenHeight, percent);
}

void QXI_BlurEffect::OnReductionChanged() {
  // UpdateSize sets the size that CreateTextures reads, and the old targets are released before
  // new ones take their slots.
  UpdateSize();
  ReleaseDeviceObjects();
  QXI_BlurEffect::CreateTextures();
}

bool QXI_BlurEffect::BeginCapture(DS_ABRender& renderer) {
  // RedirectTarget fills savedTarget_ and savedDepth_, which RestoreTarget in Blur takes back;
  // capturing_ records that Blur owes that restore and the pop.
  capturing_ = RedirectTarget(textureA_.Get(), savedTarget_, savedDepth_);
  if (!capturing_) return false;
  // Pushed at the blur size, so the owner's drawing fills the smaller target.
  renderer.PushViewState(blurWidth_, blurHeight_, kPassThrough);
  ClearTarget();
  return true;
}

void QXI_BlurEffect::Pass(DS_ABRender& renderer, IDirect3DTexture9* destination, IDirect3DTexture9* source,
                          const char* technique) {
  ComRef<IDirect3DSurface9> level;
  // A null destination or a missing surface level skips the whole pass and leaves the destination
  // as it was.
  if (!destination || FAILED(destination->GetSurfaceLevel(0, level.Receive()))) return;
  // Only the target changes per pass; the saved original comes back once, in Blur.
  CurrentDevice()->SetRenderTarget(0, level.Get());
  ClearTarget();
  effect_->SetTexture("Texture", source);
  effect_->SetTechnique(technique);
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect_.Get());
}

void QXI_BlurEffect::Blur(DS_ABRender& renderer, int rounds) {
  if (!capturing_) return;
  // Cleared first, so a second Blur without a new BeginCapture returns at once and never pops a
  // view it did not push.
  capturing_ = false;
  if (effect_ && textureB_) {
    // For a 1920×1080 screen at 25 percent the passes get 1440 and 810.
    effect_->SetFloat("TexW", static_cast<float>(blurWidth_));
    effect_->SetFloat("TexH", static_cast<float>(blurHeight_));
    IDirect3DTexture9* a = textureA_.Get();
    IDirect3DTexture9* b = textureB_.Get();
    // Each pass swaps source and destination, so every V and H pair ends back in A. For example, 3
    // rounds give 2 + 2 × 3 = 8 passes, the last being H into A.
    Pass(renderer, b, a, "GaussianBlurVFirst");
    Pass(renderer, a, b, "GaussianBlurH");
    for (int i = 0; i < rounds; ++i) {
      Pass(renderer, b, a, "GaussianBlurV");
      Pass(renderer, a, b, "GaussianBlurH");
    }
  }
  // Reached even when no pass ran, because BeginCapture changed the target and pushed the view.
  RestoreTarget(savedTarget_, savedDepth_);
  renderer.PopViewState();
}

void SetGlowParameters(ID3DXEffect* effect, const char* textureName, IDirect3DTexture9* blurred,
                       unsigned long colourRef, float brightness) {
  // Red sits in the low byte: 0x00FF8000 gives red 0, green 128 / 255 ≈ 0.502 and blue 1.
  const float rgb[3] = {static_cast<float>(colourRef & 255) / 255.0f,
                        static_cast<float>((colourRef >> 8) & 255) / 255.0f,
                        static_cast<float>((colourRef >> 16) & 255) / 255.0f};
  effect->SetTexture(textureName, blurred);
  effect->SetFloatArray("GlowColor", rgb, 3);
  effect->SetFloat("GlowBrightness", brightness);
}

// ---- the blur surface ---------------------------------------------------------------------

QXI_BlurSurface::QXI_BlurSurface() { sizeControl_.Attach(&reduction, this); }

QXI_BlurSurface::QXI_BlurSurface(const QXI_BlurSurface& other) : QXI_BlurEffect(other) {
  // The base copy brings the sizes and a shared effect but no targets; the control is attached to
  // this object's own reduction, so its changes call back the copy.
  sizeControl_.Attach(&reduction, this);
}

void QXI_BlurSurface::RestoreDeviceObjects() {
  // A zero screen size would still give 1×1 targets through ReducedSide, so nothing is made until
  // OnScreenSizeChanged supplies a size.
  if (screenWidth == 0 || screenHeight == 0) return;
  UpdateSize();
  CreateTextures();
}

void QXI_BlurSurface::OnScreenSizeChanged() {
  const SceneContext* context = SceneContext::Current();
  // With no current context, the old screen size and targets stay.
  if (!context) return;
  screenWidth = static_cast<UINT>(context->ImageWidth());
  screenHeight = static_cast<UINT>(context->ImageHeight());
  RestoreDeviceObjects();
}

// ---- the inner glow -----------------------------------------------------------------------

QXI_InnerGlowEffect::QXI_InnerGlowEffect() {
  glowColour.Set(0);
  sizeControl_.Attach(&reduction, this);
}

QXI_InnerGlowEffect::QXI_InnerGlowEffect(const QXI_InnerGlowEffect& other)
    : QXI_BlurEffect(other), glowColour(other.glowColour) {
  sizeControl_.Attach(&reduction, this);
}

void QXI_InnerGlowEffect::ReleaseDeviceObjects() {
  // The mask lives in the default pool too, so it goes with the blur targets.
  QXI_BlurEffect::ReleaseDeviceObjects();
  mask_.Reset();
}

void QXI_InnerGlowEffect::CreateTextures() {
  const SceneContext* context = SceneContext::Current();
  if (!context) return;
  // The picture size is read again on every creation, so a reset and a screen change both pick up
  // the current size.
  screenWidth = static_cast<UINT>(context->ImageWidth());
  screenHeight = static_cast<UINT>(context->ImageHeight());
  if (screenWidth == 0 || screenHeight == 0) return;
  UpdateSize();
  QXI_BlurEffect::CreateTextures();
  // The mask takes the scene size, while A and B take the reduced picture size.
  CreateRenderTargetTexture(mask_, static_cast<UINT>(context->SceneWidth()),
                            static_cast<UINT>(context->SceneHeight()), D3DUSAGE_RENDERTARGET);
}

bool QXI_InnerGlowEffect::BeginMask(DS_ABRender& renderer) {
  const SceneContext* context = SceneContext::Current();
  // The context is checked first, since the push below needs its scene size.
  masking_ = context && RedirectTarget(mask_.Get(), savedTarget_, savedDepth_);
  if (!masking_) return false;
  renderer.PushViewState(static_cast<UINT>(context->SceneWidth()), static_cast<UINT>(context->SceneHeight()),
                         kPassThrough);
  ClearTarget();
  return true;
}

void QXI_InnerGlowEffect::FirstStep(DS_ABRender& renderer) {
  if (!masking_) return;
  masking_ = false;
  // The mask pass is closed before BeginCapture, because BeginCapture saves into the same
  // savedTarget_ and savedDepth_; running it first would overwrite the original target with the
  // mask surface.
  renderer.PopViewState();
  RestoreTarget(savedTarget_, savedDepth_);
  // The mask, copied into A, becomes what the blur blurs.
  if (!BeginCapture(renderer)) return;
  // Without an effect, A stays cleared and Blur still runs, which keeps the target and the view
  // balanced.
  if (ID3DXEffect* effect = Effect()) {
    effect->SetTexture("Texture", mask_.Get());
    effect->SetTechnique("InnerGlowFirstStep");
    renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect);
  }
  // Three rounds make eight passes in all.
  Blur(renderer, 3);
}

void QXI_InnerGlowEffect::Compose(DS_ABRender& renderer) {
  ID3DXEffect* effect = Effect();
  const SceneContext* context = SceneContext::Current();
  if (!effect || !context || !mask_) return;
  // The glow's alpha becomes the fourth fraction; an alpha of 128, for example, gives 0.502.
  const unsigned long rgb = glowColour.Value();
  const float colour[4] = {(rgb & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, ((rgb >> 16) & 0xFF) / 255.0f,
                           glowColour.Alpha() / 255.0f};
  effect->SetTexture("Mask", mask_.Get());
  // After FirstStep, A holds the blurred mask.
  effect->SetTexture("Texture", TextureA());
  // These sizes are the scene size, that is, the mask's size, not the blur size that Blur set.
  effect->SetFloat("TexW", context->SceneWidth());
  effect->SetFloat("TexH", context->SceneHeight());
  effect->SetFloatArray("Color", colour, 4);
  effect->SetTechnique("MaskedNormalEffect");
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect);
}
