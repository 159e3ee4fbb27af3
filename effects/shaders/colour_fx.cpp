/*
 * Holds three colour and surface effects: day to night, heat shimmer and lit bumps. Each one saves
 * its fields in the order its Load reads them, then the base's block. Each AcquireEffect spans a 2
 * x 2 grid over the quad after the base's effect is ready. The heat and bump effects also run
 * clocks of their own, which AdvanceTime moves on and ApplyParameters reads.
 */
#include "effects/shaders/colour_fx.h"

#include <cmath>

#include "core/params/param_archive.h"
#include "player/document/doc_res_manager.h"
#include "player/document/scene_frame.h"
#include "player/render/ab_render.h"
#include "player/render/image_quad.h"

// ---- day to night -------------------------------------------------------------------------

bool DS_DayToNight::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_DayToNight", kVersion);
  // The tint is written as an int and read back into the same value by ReadParamValue.
  archive->WriteInt(static_cast<int>(tint.Value()));
  glow.Save(archive);
  SaveParam(archive, desaturation);
  return DS_FX_Constructor::Save(archive);
}

void DS_DayToNight::Load(DS_IOF_Archive& archive, int /*version*/) {
  ReadParamValue(archive, tint.Value());
  glow.Load(archive);
  LoadParam(archive, desaturation);
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_DayToNight::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_FX_Constructor::AcquireEffect(mask);
  SpanGridOverQuad();
}

void DS_DayToNight::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  BindCommonParameters(renderer);
  const unsigned long c = tint.Value();
  // The channels are the tint's bytes at bit shifts 0, 8 and 16 of the COLORREF, and alpha is
  // fixed at 1.
  const float mul[4] = {ColourChannel(c, 0), ColourChannel(c, 8), ColourChannel(c, 16), 1};
  effect->SetFloatArray("mul_color", mul, 4);
  effect->SetFloatArray("soft_light_color", glow.Color(), 4);
  // The timeline becomes a quarter sine: 0.5 gives about 0.707, so the fade rises fast at first
  // and then flattens towards 1.
  effect->SetFloat("Fade", std::sin(TimelineValue() * 1.5707964f));
  effect->SetFloat("Disaturate", desaturation.ScaledValue());
  DrawByMaskMode(renderer);
}

// ---- heat ---------------------------------------------------------------------------------

DS_HeatDistortion::DS_HeatDistortion() {
  riseSpeed.SetScale(0.001f);
  riseSpeed.Set(0);
  riseSpeed.lastTime = 0.0f;
}

bool DS_HeatDistortion::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_HeatDistortion", kVersion);
  SaveParam(archive, riseSpeed);
  SaveParam(archive, strength);
  SaveParam(archive, bumpScale);
  return DS_FX_Constructor::Save(archive);
}

void DS_HeatDistortion::Load(DS_IOF_Archive& archive, int /*version*/) {
  LoadParam(archive, riseSpeed);
  LoadParam(archive, strength);
  LoadParam(archive, bumpScale);
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_HeatDistortion::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_FX_Constructor::AcquireEffect(mask);
  SpanGridOverQuad();
  // The bump texture is the first frame of the module's image, taken after the base and the grid.
  bumpTexture = FirstImageFrame(DS_ImageFileLink(62, L"assetpak.dll"));
}

void DS_HeatDistortion::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  riseSpeed.Advance(time);
}

void DS_HeatDistortion::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  BindCommonParameters(renderer);
  // "stenght" is the parameter name as it stands, and it receives the strength scaled down by
  // 0.05.
  effect->SetFloat("stenght", strength.ScaledValue() * 0.05f);
  const float u = riseSpeed.clockTime;
  // The single rise clock moves the bump diagonally: u along x, -u along y.
  const float offset[2] = {u, -u};
  effect->SetFloatArray("Offset", offset, 2);
  const float b = bumpScale.ScaledValue();
  // The second scale is corrected for the aspect: b 1 on 800 x 600 gives {1, 0.75}.
  const float scales[2] = {
      b, b * RatioOrZero(static_cast<float>(renderer.GetHeight()), static_cast<float>(renderer.GetWidth()))};
  effect->SetFloatArray("bump_scale", scales, 2);
  effect->SetTexture("Bumpmap", bumpTexture.Get());
  DrawByMaskMode(renderer);
}

// ---- bump ---------------------------------------------------------------------------------

DS_BumpFX::DS_BumpFX() {
  animSpeed.SetScale(0.02f);
  animSpeed.Set(0);
  animSpeed.lastTime = 0.0f;
}

bool DS_BumpFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BumpFX", kVersion);
  archive->WriteInt(animKind.Value());
  archive->WriteInt(waveMode.Value());
  SaveParam(archive, depth);
  SaveImageLink(archive, bumpImage);
  WriteParamValue(archive, elevation.Value());
  WriteParamValue(archive, azimuth.Value());
  SaveParam(archive, animSpeed);
  return DS_FX_Constructor::Save(archive);
}

void DS_BumpFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  archive->ReadInt(animKind.Value());
  archive->ReadInt(waveMode.Value());
  LoadParam(archive, depth);
  ReadImageFileLink(archive, bumpImage);
  // Each angle is read as plain degrees into a zeroed local, then set on its angle.
  unsigned int degrees = 0;
  ReadParamValue(archive, degrees);
  elevation.Set(degrees);
  degrees = 0;
  ReadParamValue(archive, degrees);
  azimuth.Set(degrees);
  LoadParam(archive, animSpeed);
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_BumpFX::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_FX_Constructor::AcquireEffect(mask);
  SpanGridOverQuad();
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  // Without a current document the set stays empty, and then "Bumpmap1" is never bound.
  bumps = document ? document->GetTextureSet(bumpImage, D3DX_DEFAULT) : TextureSet();
  // The quad's coordinates are refreshed before its corners are read.
  DS_FX_Constructor::UpdateQuadCoords();
  const SceneFrame& scene = GetCurrentSceneFrame();
  const float ws = static_cast<float>(scene.width);
  const float hs = static_cast<float>(scene.height);
  const D3DXVECTOR3& topLeft = quad.corners[0].Value();
  const D3DXVECTOR3& bottomRight = quad.corners[3].Value();
  // The first two values are the quad's top-left as a share of the scene, and the last two are the
  // scene over the quad's size: a quad from 200 to 600 on an 800-wide scene gives 0.25 and 2.
  texScale[0] = RatioOrZero(topLeft.x, ws);
  texScale[1] = RatioOrZero(topLeft.y, hs);
  texScale[2] = RatioOrZero(1.0f, RatioOrZero(bottomRight.x - topLeft.x, ws));
  texScale[3] = RatioOrZero(1.0f, RatioOrZero(bottomRight.y - topLeft.y, hs));
}

void DS_BumpFX::AdvanceTime(float time) {
  // Unlike heat, the animation clock moves on before the base's.
  animSpeed.Advance(time);
  DS_FX_Constructor::AdvanceTime(time);
}

void DS_BumpFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  effect->SetTexture("Background", renderer.GetTargetTexture());
  const float step[2] = {1.0f / static_cast<float>(bumps.textureWidth),
                         1.0f / static_cast<float>(bumps.textureHeight)};
  effect->SetFloatArray("BumpStep", step, 2);
  effect->SetFloatArray("BumpTexScale", texScale, 4);
  const float alpha = elevation.Radians();
  const float beta = azimuth.Radians();
  // Elevation 90 points the light straight along z with no ambient; elevation 0 at azimuth 0 gives
  // (-1, 0, 0) with ambient 1.
  const float light[3] = {-std::cos(beta) * std::cos(alpha), -std::sin(beta) * std::cos(alpha),
                          std::sin(alpha)};
  effect->SetFloatArray("LightDir", light, 3);
  effect->SetFloat("AmbientLight", 1.0f - std::sin(alpha));
  float g = TimelineValue();
  // Wave modes above 0 scale the timeline by the wave moved into 0..1 when the wave runs -1..1;
  // mode 0 leaves it as it is.
  if (waveMode.Value() > 0) g = (WaveValue(waveMode.Value() + 1) + 1.0f) * 0.5f * g;
  const float d = depth.ScaledValue();
  // Kind 0 scales the depth by g, kind 1 keeps the full depth and sends 1 - g, and any other kind
  // sends the full depth with 0.
  const float animator[2] = {animKind.Value() == 0 ? d * g : d, animKind.Value() == 1 ? 1.0f - g : 0.0f};
  effect->SetFloatArray("Animator", animator, 2);
  if (!bumps.textures.empty()) effect->SetTexture("Bumpmap1", bumps.CurrentTexture());
  // Mask mode 0 draws the grid mesh with "Main"; any other mode draws the plain quad with
  // "MainFX".
  if (maskMode.Value() == 0) {
    effect->SetTechnique("Main");
    renderer.DrawIndexedPT(mesh, effect.Get());
  } else {
    effect->SetTechnique("MainFX");
    renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect.Get());
  }
}
