/*
 * Blurs the renderer's target in three passes: a vertical pass into one target of its pair, a
 * horizontal pass that reads it into the other, then a final pass that draws the result over the
 * screen quad. The radius follows the timeline and a wave, so it grows and shrinks with the clock.
 * Each pass needs its technique, "PixelSize" and "Background" set before it draws. Without
 * targets, only one mask case copies the renderer's target and nothing is blurred.
 */
#include "effects/shaders/blur_fx.h"

#include "core/params/param_archive.h"
#include "player/render/ab_render.h"
#include "player/render/device.h"
#include "player/render/image_quad.h"
#include "player/render/scene_context.h"

DS_BlureFX::DS_BlureFX() { speed.SetScale(0.04f); }

bool DS_BlureFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BlureFX", kVersion);
  WriteParamValue(archive, radius.Value());
  archive->WriteInt(waveMode.Value());
  return DS_FX_Constructor::Save(archive);
}

void DS_BlureFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  ReadParamValue(archive, radius.Value());
  archive->ReadInt(waveMode.Value());
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_BlureFX::SetQuadTransform(DS_ABRender& renderer) {
  const SceneContext* context = SceneContext::Current();
  if (!context) return;
  D3DXMATRIX world;
  context->MakeWorldMatrix(&world, renderer.GetImageQuad().world);
  const D3DXMATRIX worldViewProj = world * context->View() * context->Projection();
  effect->SetMatrix("WorldViewProj", &worldViewProj);
}

void DS_BlureFX::DrawPass(DS_ABRender& renderer) {
  // Each pass clears first, because the pair keeps the picture from the frame before.
  if (IDirect3DDevice9* device = CurrentDevice()) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect.Get());
}

void DS_BlureFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  if (!HasTarget()) {
    if (IsMaskModeOne() && SkipsBackgroundCopy()) renderer.DrawTextureQuad(renderer.GetTargetTexture());
    return;
  }
  const float width = static_cast<float>(renderer.GetWidth());
  const float height = static_cast<float>(renderer.GetHeight());
  target.BeginTarget(target.Current());
  renderer.PushViewState(target.Width(), target.Height(), 3);
  // The wave is mapped by half plus a half, so a wave of 0 gives a factor of 0.5: radius 10 at a
  // timeline of 1 sends 5.
  effect->SetFloat("Radius", TimelineValue() * static_cast<float>(radius.Value()) *
                                 (WaveValue(waveMode.Value() + 1) * 0.5f + 0.5f));
  BindMaskAndBackground(renderer.GetTargetTexture());
  SetQuadTransform(renderer);
  const float down[2] = {0, 1.0f / height};
  effect->SetFloatArray("PixelSize", down, 2);
  // Mask mode 0 takes the technique that also reads the background; any other mode takes
  // "BlurPass".
  effect->SetTechnique(maskMode.Value() == 0 ? "BlurPassBG" : "BlurPass");
  DrawPass(renderer);

  // The second pass draws into the other target and reads the first: index 0 draws into 1 and
  // reads 0, so Current then holds the horizontal result.
  const int first = target.Index();
  target.Select((first + 1) % 2);
  effect->SetTexture("Background", target.Texture(first));
  const float across[2] = {1.0f / width, 0};
  effect->SetFloatArray("PixelSize", across, 2);
  DrawPass(renderer);

  // The pair stays as it is: the next frame's first pass draws over this one's second.
  target.EndTarget();
  renderer.PopViewState();
  // The view state is popped before this, so the final pass draws into the outer target, and the
  // transform is set again for it.
  effect->SetTechnique("FinalPass");
  effect->SetTexture("Background", target.Current());
  SetQuadTransform(renderer);
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect.Get());
}
