/*
 * Drives a full-screen effect at run time. The constructor fetches the mask and compiled effect
 * from the current document, Update steps the effect's clock, and Render takes the capture pass
 * for mask mode 1 before drawing.
 */
#include "effects/base/brush_obj.h"

#include "effects/base/fx_constructor.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"

DS_BrushObj::DS_BrushObj(DS_FX_Constructor* effect) : DS_ABObj(effect), effect_(effect) {
  // Without a current document the mask is empty. AcquireEffect is called either way and then
  // finds no effect either.
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  const ComRef<IDirect3DTexture9> mask =
      document ? document->GetStoredTexture(effect_->maskKey.guid) : ComRef<IDirect3DTexture9>();
  effect_->AcquireEffect(mask);
}

void DS_BrushObj::Draw(DS_ABRender& renderer) {
  if (effect_->effect) {
    effect_->ApplyParameters(renderer);
    return;
  }
  if (effect_->IsMaskModeOne() && effect_->SkipsBackgroundCopy())
    renderer.DrawTextureQuad(renderer.GetTargetTexture());
}

void DS_BrushObj::Render(DS_ABRender& renderer, int& pass) {
  if (effect_->IsMaskModeOne()) renderer.PassControl(pass, effect_->SkipsBackgroundCopy());
  Draw(renderer);
}

int DS_BrushObj::NeedsPrepass() const {
  return IsEnabled() && (effect_->IsMaskModeOne() || effect_->IsMaskModeTwo()) ? 1 : 0;
}

bool DS_BrushObj::IsConsumer() const { return effect_->IsMaskModeTwo(); }

void DS_BrushObj::Update(float localTime) { effect_->AdvanceTime(localTime); }
