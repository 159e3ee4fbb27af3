/*
 * Runs the flame light's heat-haze pass. Restore builds the quad and fetches the bump texture and
 * the effect from the document, and Fit resizes the quad to the scene. Each frame, Advance passes
 * the clock and strengths to the effect, and Draw binds the picture and the bump map and draws the
 * quad. Advance and Draw do nothing until Restore has obtained an effect.
 */
#include "effects/shader_lights/bump_distort_layer.h"

#include "effects/base/fx_constructor.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"

BumpDistortLayer::BumpDistortLayer() {
  speed.SetScale(0.001f);
  speed.Set(50);
  // The clock starts at time 0.
  speed.lastTime = 0.0f;
}

bool BumpDistortLayer::Restore() {
  if (quad.CreateQuadVertexBufferPT()) {
    const D3DXVECTOR3 corners[4] = {{0, 600, 0}, {0, 0, 0}, {800, 600, 0}, {800, 0, 0}};
    const D3DXVECTOR2 uv[4] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    quad.SetCorners(corners);
    quad.SetTexCoords(uv);
  }
  effect.Reset();
  bumpTexture.Reset();
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (!document) return false;
  const LoadedImage& bump = document->GetImageTextures(bumpImage);
  if (!bump.textures.empty()) bumpTexture = bump.textures.front();
  effect = document->GetEffect(effectLink);
  return static_cast<bool>(effect);
}

void BumpDistortLayer::Fit(float width, float height) {
  const D3DXVECTOR3 corners[4] = {{0, height, 0}, {0, 0, 0}, {width, height, 0}, {width, 0, 0}};
  quad.SetCorners(corners);
  aspect = RatioOrZero(height, width);
}

void BumpDistortLayer::Advance(float time) {
  if (!effect) return;
  speed.Advance(time);
  const float phase = speed.clockTime;
  // The two offsets move u forward and v back by the same clock value, so the bump map scrolls
  // diagonally.
  const float offset[2] = {phase, -phase};
  // On an 800 × 600 scene the aspect is 0.75, so one pixel steps the bump map by scale / 800 both
  // across and down.
  const float scale[2] = {bumpScale.ScaledValue(), bumpScale.ScaledValue() * aspect};
  effect->SetFloat("stenght", strength.ScaledValue() * 0.05f);
  effect->SetFloatArray("Offset", offset, 2);
  effect->SetFloatArray("bump_scale", scale, 2);
}

void BumpDistortLayer::Draw(DS_ABRender& renderer, IDirect3DTexture9* picture) {
  if (!effect) return;
  effect->SetTexture("Background", picture);
  effect->SetTexture("Bumpmap", bumpTexture.Get());
  effect->SetTechnique("BumpmapDistortLow2");
  renderer.DrawPrimitivesPT(quad, effect.Get());
}
