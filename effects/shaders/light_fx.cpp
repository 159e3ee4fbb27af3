/*
 * Three light effects driven by the effect clock: a plain multiplier light, a coloured blend
 * light, and a travelling band built on the blend light. Their ApplyParameters methods turn
 * EffectTime into a 0..1 wave through a slow sine, its on/off cut at one half, or octave noise.
 * Each multiplies the wave with the timeline value and a scaled strength, sets the shader and
 * draws. The band works out its place and direction in AdvanceTime, and its ApplyParameters reads
 * them back. Each Save writes the subclass block before the base's, and each Load reads them in
 * the same order.
 */
#include "effects/shaders/light_fx.h"

#include <cmath>

#include "core/math/noise.h"
#include "core/params/param_archive.h"
#include "player/render/ab_render.h"
#include "player/render/image_quad.h"
#include "player/render/scene_context.h"

namespace {

// 0..1 along a slow sine of the clock.
float SlowSine(float u) { return (std::sin(u * 0.2f) + 1.0f) * 0.5f; }

// 0..1 by noise of the clock.
float Flicker(float u) {
  // The noise is sampled at u times 10, then shifted by 1 and halved, so a value in -1..1 maps to
  // 0..1.
  return static_cast<float>((OctaveValueNoise1D(2, u * 10.0, 75.0, 0.5) + 1.0) * 0.5);
}

}  // namespace

DS_LightFX::DS_LightFX() {
  effectLink = DS_HLSLEffectFile(76, L"assetpak.dll");
  speed.Set(40);
  timing.flags |= 1;
  category = 1;
}

bool DS_LightFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_LightFX", kVersion);
  SaveParam(archive, intensity);
  archive->WriteInt(flicker.Value());
  return DS_FX_Constructor::Save(archive);
}

void DS_LightFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  LoadParam(archive, intensity);
  archive->ReadInt(flicker.Value());
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_LightFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float u = EffectTime();
  float f;
  // Any value below 2 other than 1, negatives included, gives the smooth sine. Mode 1 cuts the
  // sine to full or nothing at 0.5.
  if (flicker.Value() < 2) {
    f = SlowSine(u);
    if (flicker.Value() == 1) f = f > 0.5f ? 1.0f : 0.0f;
  } else {
    f = Flicker(u);
  }
  // For example, a timeline value of 1, a scaled intensity of 0.4 and f = 0.5 give a multiplier of
  // 0.2.
  effect->SetFloat("multiplier", TimelineValue() * intensity.ScaledValue() * f);
  DrawFullScreen(renderer);
}

// ---- the blend light ----------------------------------------------------------------------

DS_LightFX_II::DS_LightFX_II() { colour.Value() = 0; }

bool DS_LightFX_II::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_LightFX_II", kVersion);
  SaveParam(archive, opacity);
  archive->WriteInt(waveMode.Value());
  archive->WriteInt(blendMode.Value());
  archive->WriteInt(static_cast<int>(colour.Value()));
  archive->WriteInt(maskSelect.Value());
  return DS_FX_Constructor::Save(archive);
}

void DS_LightFX_II::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, opacity);
  archive->ReadInt(waveMode.Value());
  archive->ReadInt(blendMode.Value());
  ReadParamValue(archive, colour.Value());
  // Older files keep maskSelect at 0, which is mask mode one.
  if (version >= 3) archive->ReadInt(maskSelect.Value());
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
  // This comes after the base load so that it replaces the effect link just read. Blend 3 is moved
  // to 4, which keeps the effect's technique.
  if (version < 2) {
    effectLink = DS_HLSLEffectFile(190, L"assetpak.dll");
    if (blendMode.Value() == 3) blendMode.Value() = 4;
  }
}

void DS_LightFX_II::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_FX_Constructor::AcquireEffect(mask);
  SpanGridOverQuad();
}

void DS_LightFX_II::DrawBlend(DS_ABRender& renderer, float alpha) {
  const unsigned long c = colour.Value();
  // The alpha travels as the colour's fourth channel.
  const float blend[4] = {ColourChannel(c, 0), ColourChannel(c, 8), ColourChannel(c, 16), alpha};
  effect->SetFloatArray("BlendColor", blend, 4);
  BindMaskAndBackground(renderer.GetTargetTexture());
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect.Get());
}

void DS_LightFX_II::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float u = EffectTime();
  float wave;
  // Mode 0 and any unknown value give a steady wave of 1.
  switch (waveMode.Value()) {
    case 1:
      wave = SlowSine(u);
      break;
    case 2:
      wave = SlowSine(u) > 0.5f ? 1.0f : 0.0f;
      break;
    case 3:
      wave = Flicker(u);
      break;
    default:
      wave = 1.0f;
  }
  static const char* const kTechniques[] = {"Blend_Normal", "Blend_Screen", "Blend_ColorDodge",
                                            "Linear_Dodge", nullptr,        "Blend_Sum"};
  const int mode = blendMode.Value();
  if (mode >= 0 && mode < 6 && kTechniques[mode]) effect->SetTechnique(kTechniques[mode]);
  // For example, an opacity of 0.5, a wave of 0.8 and a timeline value of 1 give an alpha of 0.4.
  DrawBlend(renderer, opacity.ScaledValue() * wave * TimelineValue());
}

// ---- the travelling band ------------------------------------------------------------------

DS_LightWaveFX::DS_LightWaveFX() { speed.SetScale(0.02f); }

bool DS_LightWaveFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_LightWaveFX", kVersion);
  // Writes start and then end, three floats each, in the order Load reads them.
  for (const D3DXVECTOR3* p : {&start.Value(), &end.Value()}) {
    archive->WriteFloat(p->x);
    archive->WriteFloat(p->y);
    archive->WriteFloat(p->z);
  }
  SaveParam(archive, waveLength);
  return DS_LightFX_II::Save(archive);
}

void DS_LightWaveFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  for (D3DXVECTOR3* p : {&start.Value(), &end.Value()}) {
    archive->ReadFloat(p->x);
    archive->ReadFloat(p->y);
    archive->ReadFloat(p->z);
  }
  LoadParam(archive, waveLength);
  DS_LightFX_II::Load(archive, archive.ReadParentVersion());
}

void DS_LightWaveFX::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  // Mode 0 ties the band's place to the timeline. Other modes map WaveValue of mode + 1 from -1..1
  // into 0..1. For example, f = 0.25 from start (0, 0, 0) to end (400, 0, 0) puts the band at
  // (100, 0, 0), with waveDir (-1, 0, 0) pointing back to start.
  const float f = waveMode.Value() == 0 ? TimelineValue() : (WaveValue(waveMode.Value() + 1) + 1.0f) * 0.5f;
  const D3DXVECTOR3& a = start.Value();
  const D3DXVECTOR3& b = end.Value();
  wavePos = a + (b - a) * f;
  const D3DXVECTOR3 back = a - b;
  const float length = D3DXVec3Length(&back);
  // A band with no length has no direction rather than a NaN one.
  waveDir = length > 0.0f ? back / length : D3DXVECTOR3(0, 0, 0);
}

void DS_LightWaveFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float dir[2] = {waveDir.x, waveDir.y};
  const float pos[2] = {wavePos.x, wavePos.y};
  effect->SetFloatArray("WaveDir", dir, 2);
  effect->SetFloatArray("WavePos", pos, 2);
  // Without a scene context BgSize is not set, so the effect keeps whatever value it last held.
  if (const SceneContext* context = SceneContext::Current()) {
    const float size[2] = {context->SceneWidth(), context->SceneHeight()};
    effect->SetFloatArray("BgSize", size, 2);
  }
  // For example, a 100-pixel wave length gives a WaveFreq of about 0.0314.
  effect->SetFloat("WaveFreq", D3DX_PI / static_cast<float>(waveLength.Value()));
  effect->SetTechnique("Blend_Normal");
  // Mode 0 already spends the timeline on the band's position, so only the waving modes also scale
  // opacity by it.
  DrawBlend(renderer, opacity.ScaledValue() * (waveMode.Value() != 0 ? TimelineValue() : 1.0f));
}
