/*
 * Four shader effects that move along a direction. Each one writes its own fields in a named,
 * versioned block and then calls DS_DirectionBased::Save. Load reads the same fields in the same
 * order before handing the rest of the archive to the direction base. Once per frame, AdvanceTime
 * (where overridden) combines the base clock, the amount and the unit direction into offsets or
 * layer shifts kept as fields. ApplyParameters then pushes those fields and the scaled parameters
 * into the HLSL effect and draws. The waterfall and cloud effects take their textures once, in
 * AcquireEffect, and every ApplyParameters returns at once while no effect is held.
 */
#include "effects/shaders/direction_fx.h"

#include <algorithm>
#include <cmath>

#include "core/params/param_archive.h"
#include "player/document/doc_res_manager.h"
#include "player/document/scene_frame.h"
#include "player/render/ab_render.h"

// Divides by 2 pi and keeps the part after flooring, so negative clocks also land in 0..1. For
// example, t = 7.0 gives x ≈ 1.114 and a result of ≈ 0.114, and t = -1.0 gives x ≈ -0.159 and a
// result of ≈ 0.841.
float TurnShift(float t) {
  const float x = t / 6.2831855f;
  return x - std::floor(x);
}

namespace {

// Stores the colour's raw value as an int. The Load methods read it back through ReadParamValue.
void WriteColour(DS_IOF_Archive& archive, const SmartCOLORREF& colour) {
  archive->WriteInt(static_cast<int>(colour.Value()));
}

// (R, G, B) / 255 of a COLORREF.
void SetColour(ID3DXEffect* effect, const char* name, unsigned long colour) {
  const float rgb[3] = {ColourChannel(colour, 0), ColourChannel(colour, 8), ColourChannel(colour, 16)};
  effect->SetFloatArray(name, rgb, 3);
}

// "Scale" with two floats: (w / h) / s, 1 / s.
void SetScale2(ID3DXEffect* effect, DS_ABRender& renderer, float s) {
  // RatioOrZero turns a scale of 0 into 0 for both entries instead of dividing by it.
  const float values[2] = {RatioOrZero(DS_FX_Constructor::Aspect(renderer), s), RatioOrZero(1.0f, s)};
  effect->SetFloatArray("Scale", values, 2);
}

}  // namespace

// ---- move ---------------------------------------------------------------------------------

DS_MoveFX::DS_MoveFX() {
  effectLink = DS_HLSLEffectFile(91, L"assetpak.dll");
  // The amount is counted in raw steps of 0.0002, starting at 50 steps.
  amount.SetScale(0.0002f);
  amount.Set(50);
  speed.SetScale(0.02f);
  timing.flags |= 1;
  category = 1;
}

// This block comes before the direction block, and Load must read mode and then backSpeed in
// exactly this order.
bool DS_MoveFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_MoveFX", kVersion);
  archive->WriteInt(mode.Value());
  SaveParam(archive, backSpeed);
  return DS_DirectionBased::Save(archive);
}

// version is this block's own version. The parent's version is read from the archive just before
// delegating to the base.
void DS_MoveFX::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadInt(mode.Value());
  // Version 1 files hold no backSpeed; it is filled in after the base load below.
  if (version >= 2) LoadParam(archive, backSpeed);
  DS_DirectionBased::Load(archive, archive.ReadParentVersion());
  // This has to run after the base load because amount is known only then, so a version 1 effect
  // swings back at the same speed it moves forward.
  if (version == 1) {
    backSpeed.SetScale(amount.Scale(), amount.Offset());
    backSpeed.Set(amount.Value());
  }
  // Renumbers old modes: an old mode 0 becomes 3 and an old mode 1 becomes 4.
  if (version <= 2) mode.Value() += 3;
}

void DS_MoveFX::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  const float a = amount.ScaledValue();
  // Mode 0 moves forward at the amount and mode 1 moves backward. Any other mode lets WaveMix
  // combine the mode, the amount and the back speed.
  const float r = mode.Value() == 0   ? a
                  : mode.Value() == 1 ? -a
                                      : WaveMix(mode.Value(), a, backSpeed.ScaledValue());
  const float v = TimelineValue();
  // The offset runs against the direction, scaled by the timeline. For example, direction (1, 0),
  // r = 0.01 and a timeline value of 0.5 give the offset (-0.005, 0).
  offset[0] = -(v * direction.x * r);
  offset[1] = -(v * direction.y * r);
}

void DS_MoveFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  // Sends the offset from the latest AdvanceTime, so this shows a stale offset unless AdvanceTime
  // ran first.
  effect->SetFloatArray("Direction", offset, 2);
  DrawFullScreen(renderer);
}

// ---- waterfall ----------------------------------------------------------------------------

DS_WaterfallFX::DS_WaterfallFX() {
  amount.SetScale(0.004f);
  speed.SetScale(0.02f);
}

// The field order here must match Load exactly. The layer count is written as a raw value,
// uncapped.
bool DS_WaterfallFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_WaterfallFX", kVersion);
  SaveParam(archive, layerAlpha);
  WriteParamValue(archive, layerCount.Value());
  SaveParam(archive, noiseAmplitude);
  SaveParam(archive, unused);
  SaveParam(archive, threshold);
  SaveImageLink(archive, noiseImage);
  WriteColour(archive, baseColor);
  archive->WriteInt(passMode.Value());
  return DS_DirectionBased::Save(archive);
}

void DS_WaterfallFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  LoadParam(archive, layerAlpha);
  ReadParamValue(archive, layerCount.Value());
  // A file that asks for 1000 layers loads 256 of them.
  layerCount.Value() = std::min(layerCount.Value(), kMaxLayers);
  LoadParam(archive, noiseAmplitude);
  LoadParam(archive, unused);
  LoadParam(archive, threshold);
  ReadImageFileLink(archive, noiseImage);
  ReadParamValue(archive, baseColor.Value());
  archive->ReadInt(passMode.Value());
  DS_DirectionBased::Load(archive, archive.ReadParentVersion());
}

void DS_WaterfallFX::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  // Gives AdvanceTime one zeroed slot per layer. A count of 0 leaves the list empty, which skips
  // the wave draws.
  layers.resize(std::min(layerCount.Value(), kMaxLayers), Layer{0, 0, 0});
  // The noise is taken from the image's first frame only.
  noiseTexture = FirstImageFrame(noiseImage);
  DS_FX_Constructor::AcquireEffect(mask);
  SpanGridOverQuad();
}

void DS_WaterfallFX::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  const float t = EffectTime();
  const float a = amount.ScaledValue();
  float x = t;
  for (Layer& layer : layers) {
    // Each layer's phase is the fraction of t plus i / n, which spreads n layers evenly. The alpha
    // is a triangle that peaks at f = 0.5. For example, 4 layers at t = 2.3 get phases 0.3, 0.55,
    // 0.8 and 0.05, and alphas of 0.6, 0.9, 0.4 and 0.1 times layerAlpha.
    const float f = x - std::floor(x);
    layer = {-direction.x * f * a, -direction.y * f * a,
             (1.0f - std::fabs(2.0f * f - 1.0f)) * layerAlpha.ScaledValue()};
    x += 1.0f / static_cast<float>(layers.size());
  }
  const float s = scale.ScaledValue();
  // The noise scrolls against the direction at a tenth of the clock, divided by scale. A scale of
  // 0 gives no scroll.
  noiseShift[0] = -RatioOrZero(direction.x * 0.1f * t, s);
  noiseShift[1] = -RatioOrZero(direction.y * 0.1f * t, s);
}

void DS_WaterfallFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  // Textures are bound even when passMode is not 0, before the early return below.
  BindMaskAndBackground(renderer.GetTargetTexture());
  if (passMode.Value() != 0) return;
  // A zero noise amplitude skips the noise pass altogether. Otherwise one draw covers the mesh.
  if (noiseAmplitude.Value() != 0) {
    effect->SetTexture("NoiseMap", noiseTexture.Get());
    effect->SetTechnique("Noise");
    effect->SetFloatArray("noise_shift", noiseShift, 2);
    const float s = scale.ScaledValue();
    const float bump[2] = {RatioOrZero(Aspect(renderer), s), RatioOrZero(1.0f, s)};
    effect->SetFloatArray("bump_scale", bump, 2);
    effect->SetFloat("noise_amplitude", noiseAmplitude.ScaledValue());
    renderer.DrawIndexedPT(mesh, effect.Get());
  }
  // With no layers nothing more is drawn. Otherwise the colour and threshold are set once, and
  // each layer gets its own shift, alpha and draw.
  if (layers.empty()) return;
  effect->SetTechnique("ColorWaves");
  SetColour(effect.Get(), "base_color", baseColor.Value());
  effect->SetFloat("treshold", threshold.ScaledValue());
  for (const Layer& layer : layers) {
    const float shift[2] = {layer.shiftX, layer.shiftY};
    effect->SetFloatArray("shift", shift, 2);
    effect->SetFloat("transluency", layer.alpha);
    renderer.DrawIndexedPT(mesh, effect.Get());
  }
}

// ---- clouds -------------------------------------------------------------------------------

DS_CloudFX::DS_CloudFX() {
  speed.SetScale(0.001f);
  scale.SetScale(0.008f);
}

// The field order here must match Load. Colours go out as ints through WriteColour.
bool DS_CloudFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_CloudFX", kVersion);
  WriteColour(archive, colour1);
  WriteColour(archive, colour2);
  SaveImageLink(archive, cloudImage);
  SaveImageLink(archive, unusedImage);
  SaveParam(archive, threshold);
  SaveParam(archive, density);
  SaveParam(archive, projection.stretchX);
  SaveParam(archive, projection.stretchY);
  SaveParam(archive, projection.shift);
  archive->WriteInt(projection.flip.Value());
  SaveParam(archive, projection.unused1);
  SaveParam(archive, projection.unused2);
  return DS_DirectionBased::Save(archive);
}

void DS_CloudFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  ReadParamValue(archive, colour1.Value());
  ReadParamValue(archive, colour2.Value());
  ReadImageFileLink(archive, cloudImage);
  ReadImageFileLink(archive, unusedImage);
  LoadParam(archive, threshold);
  LoadParam(archive, density);
  LoadParam(archive, projection.stretchX);
  LoadParam(archive, projection.stretchY);
  LoadParam(archive, projection.shift);
  archive->ReadInt(projection.flip.Value());
  LoadParam(archive, projection.unused1);
  LoadParam(archive, projection.unused2);
  DS_DirectionBased::Load(archive, archive.ReadParentVersion());
}

void DS_CloudFX::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  // When no document manager is returned, clouds stays empty and ApplyParameters binds a null
  // texture.
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  clouds =
      document ? document->GetImageTextures(cloudImage).textures : std::vector<ComRef<IDirect3DTexture9>>();
  // Restarts the frame index so that it indexes the frames just fetched.
  frame = 0;
  DS_FX_Constructor::AcquireEffect(mask);
  SpanGridOverQuad();
}

void DS_CloudFX::UpdateQuadCoords() {
  const SceneFrame& scene = GetCurrentSceneFrame();
  const float ws = static_cast<float>(scene.width);
  const float hs = static_cast<float>(scene.height);
  const D3DXVECTOR3& p0 = quad.corners[0].Value();
  const D3DXVECTOR3& p2 = quad.corners[2].Value();
  const D3DXVECTOR3& p3 = quad.corners[3].Value();
  // Gives the quad's width and left edge as fractions of the scene width, then its height (corner
  // 3 minus corner 2) and top as fractions of the scene height. For example, corners 0 and 2 at x
  // 100 and 500 on an 800-wide scene give 0.5 and 0.125.
  maskShift[0] = RatioOrZero(p2.x - p0.x, ws);
  maskShift[1] = RatioOrZero(p0.x, ws);
  maskShift[2] = RatioOrZero(p3.y - p2.y, hs);
  maskShift[3] = RatioOrZero(p0.y, hs);
  // Corner i gets texture coordinate uv[i], and Fill takes the corners in that same order.
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  GridCorner c[4];
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3& p = quad.corners[i].Value();
    c[i] = {p.x, p.y, p.z, uv[i][0], uv[i][1]};
  }
  mesh.Fill(c[0], c[1], c[2], c[3]);
}

void DS_CloudFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float t = EffectTime();
  // An index past the end, including an empty list, binds null instead of reading out of range.
  BindMaskAndBackground(frame < clouds.size() ? clouds[frame].Get() : nullptr);
  SetScale2(effect.Get(), renderer, scale.ScaledValue());
  effect->SetFloat("Threshold", threshold.ScaledValue());
  effect->SetFloat("Density", density.ScaledValue());
  SetColour(effect.Get(), "ColorK1", colour1.Value());
  SetColour(effect.Get(), "ColorK2", colour2.Value());
  // The reversed direction times the clock, so the clouds drift farther the longer the effect
  // runs.
  const float velocity[2] = {-direction.x * t, -direction.y * t};
  effect->SetFloatArray("Velocity", velocity, 2);
  effect->SetFloatArray("mask_tex_shift", maskShift, 4);
  const float a = projection.stretchX.ScaledValue();
  const float b = projection.stretchY.ScaledValue();
  const float c = projection.shift.ScaledValue();
  // Uses stretch a, stretch b and shift c. For example, a = 2 and b = 0.5 give PX 0.5, PY_H 1.25
  // and PY_Z 0.5.
  effect->SetFloat("PX_Transform", (a - 1.0f) / a);
  effect->SetFloat("PY_TransformH", b / a + 1.0f);
  effect->SetFloat("PY_TransformZ", b);
  const bool flip = projection.flip.Value() != 0;
  // With flip set the entries are (1, -1, -c, 1); without it they are (1, 1, -c, 0).
  const float texShift[4] = {1, flip ? -1.0f : 1.0f, -c, flip ? 1.0f : 0.0f};
  effect->SetFloatArray("tex_shift", texShift, 4);
  DrawByMaskMode(renderer);
}

// ---- embers along a line ------------------------------------------------------------------

DS_EmberwingLinear::DS_EmberwingLinear() {
  amount.SetScale(0.002f);
  speed.SetScale(0.1f);
}

bool DS_EmberwingLinear::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_EmberwingLinear", kVersion);
  // Writes only the head: this effect keeps nothing beyond the direction base.
  return DS_DirectionBased::Save(archive);
}

void DS_EmberwingLinear::Load(DS_IOF_Archive& archive, int /*version*/) {
  DS_DirectionBased::Load(archive, archive.ReadParentVersion());
}

void DS_EmberwingLinear::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_FX_Constructor::AcquireEffect(mask);
  SpanGridOverQuad();
}

void DS_EmberwingLinear::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  BindCommonParameters(renderer);
  const float a = amount.ScaledValue();
  // Direction is the unit direction scaled by amount. Shift wraps to 0 after each 2 pi of effect
  // time.
  const float along[2] = {direction.x * a, direction.y * a};
  effect->SetFloatArray("Direction", along, 2);
  effect->SetFloat("Shift", TurnShift(EffectTime()));
  DrawByMaskMode(renderer);
}
