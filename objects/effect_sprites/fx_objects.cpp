/*
 * Provides the run-time objects for effect-drawn sprites. Each one owns a clone of its controller
 * and has that clone take its effect at construction. Update steps the sprites and rebuilds their
 * geometry, while Draw leaves the effect's setup to the clone. The glowing object draws in three
 * passes: it fills a target with the glow, blends that target over the scene, and then draws the
 * sprites.
 */
#include "objects/effect_sprites/fx_objects.h"

#include "player/document/doc_res_manager.h"
#include "player/render/device.h"
#include "player/render/image_quad.h"
#include "player/textures/ping_pong_target.h"

// ---- DS_FXObj ---------------------------------------------------------------------------

DS_FXObj::DS_FXObj(DS_BaseFXCtrl* source) : ParticleGeomArray(source), DS_ABObj(source), controller_(source) {
  BindCount();
  controller_->AcquireEffect();
}

void DS_FXObj::Draw(DS_ABRender& renderer) {
  // When PrepareDraw returns false, for example without an effect, nothing is drawn.
  if (controller_->PrepareDraw(renderer, *this))
    renderer.DrawIndexedPCT(*this, controller_->effectObject.Get());
}

void DS_FXObj::Update(float time) {
  StepSprites(time);
  // The primitive count is twice what BuildVertices returns, so 100 gives 200 primitives.
  SetIndexedPrimitiveCount(2 * BuildVertices());
}

// ---- DS_GlowingObj ----------------------------------------------------------------------

DS_GlowingObj::DS_GlowingObj(DS_GlowEffectCtrl* source)
    : ParticleGeomArray(source), DS_ABObj(source), controller_(source) {
  BindCount();
  controller_->AcquireEffect();
  // Only the effect draws through the target: without one, none is made.
  if (controller_->effectObject) glowTarget_.Make(kTargetSize, kTargetSize);
}

void DS_GlowingObj::Update(float time) {
  // The hook runs before the sprites step, so the segment counter and bolt targets are ready for
  // every UpdateParticle.
  controller_->PrepareDraw();
  StepSprites(time);
  SetIndexedPrimitiveCount(2 * BuildVertices());
}

void DS_GlowingObj::Draw(DS_ABRender& renderer) {
  const DS_GlowEffectCtrl& c = *controller_;
  ID3DXEffect* e = c.effectObject.Get();
  // The effect and both textures are all required; without any one of them there is neither a glow
  // nor any sprites.
  if (!e || !c.glowTexture || !c.spriteTexture) return;

  const unsigned long rgb = c.glowColour.Value();
  // The blend alpha is the timeline's value times the glow strength. For example, 0.5 × 1.0 gives
  // 0.5.
  const float blendColour[4] = {(rgb & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                                ((rgb >> 16) & 0xFF) / 255.0f,
                                c.timing.Current()->GetValue() * c.glowStrength.ScaledValue()};
  PingPongTarget* glow = glowTarget_.Get();
  // Without a target both glow passes are skipped, but the sprites are still drawn.
  IDirect3DTexture9* target = glow ? glow->Current() : nullptr;
  if (target) {
    e->SetTexture("Texture1", c.glowTexture.Get());
    e->SetTechnique("Blend_Max");
    // The target is cleared to transparent black and the glow picture is drawn into it at the
    // target's own view size. Each PushViewState is paired with a PopViewState.
    glow->BeginTarget(target);
    renderer.PushViewState(glow->Width(), glow->Height(), 3);
    CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    renderer.DrawIndexedPCT(*this, e);
    glow->EndTarget();
    renderer.PopViewState();

    // The composite pass draws a screen quad that mixes the scene texture with the glow target.
    e->SetTechnique(c.blendMode.Value() == 1 ? "Blend_Screen" : "Blend_Normal");
    e->SetFloatArray("BlendColor", blendColour, 4);
    e->SetTexture("Texture1", renderer.GetTargetTexture());
    e->SetTexture("Texture2", target);
    renderer.DrawPrimitivesPT(renderer.GetImageQuad(), e);
  }

  // The sprites are drawn last so that they sit on top of the glow.
  e->SetTechnique("Common");
  e->SetTexture("Texture1", c.spriteTexture.Get());
  renderer.DrawIndexedPCT(*this, e);
}
