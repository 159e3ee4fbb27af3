/*
 * Effects that work about a centre point: expand, radial wave, rotation, bend and two ember
 * effects. Each Save writes its fields in the order its Load reads them, then hands over to the
 * central base. Where a value changes over time, AdvanceTime works it out and stores it in a
 * field, and ApplyParameters later sends that field to the shader. Most effects bind the shared
 * parameters and the centre first, then draw by mask mode or over the full screen. The grid
 * variants span a 2 x 2 grid over the quad only after the base has acquired its effect.
 */
#include "effects/shaders/centre_fx.h"

#include <cmath>

#include "core/params/param_archive.h"
#include "effects/shaders/direction_fx.h"
#include "player/document/scene_frame.h"
#include "player/render/ab_render.h"

namespace {

// Wraps the D3DX call so that a rotation can be built inside an expression.
D3DXMATRIX RotationZ(float radians) {
  D3DXMATRIX m;
  D3DXMatrixRotationZ(&m, radians);
  return m;
}

}  // namespace

// ---- expand -------------------------------------------------------------------------------

DS_ExpandFX::DS_ExpandFX() {
  effectLink = DS_HLSLEffectFile(102, L"assetpak.dll");
  speed.SetScale(0.02f);
  timing.flags |= 1;
  category = 1;
}

bool DS_ExpandFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ExpandFX", kVersion);
  SaveParam(archive, outSpeed);
  SaveParam(archive, inSpeed);
  archive->WriteInt(mode.Value());
  return DS_CentralBased::Save(archive);
}

void DS_ExpandFX::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, outSpeed);
  LoadParam(archive, inSpeed);
  archive->ReadInt(mode.Value());
  // Every version-1 mode moves up by 2, so a stored 0 loads as 2 and reaches WaveMix in
  // AdvanceTime.
  if (version == 1) mode.Value() += 2;
  DS_CentralBased::Load(archive, archive.ReadParentVersion());
}

void DS_ExpandFX::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  const float p = outSpeed.ScaledValue();
  const float q = inSpeed.ScaledValue();
  // Mode 0 grows at outSpeed and mode 1 shrinks at inSpeed, so it is negative. Any other mode
  // mixes the two speeds by its wave. The result times the timeline is kept for ApplyParameters.
  const float r = mode.Value() == 0 ? p : mode.Value() == 1 ? -q : WaveMix(mode.Value(), p, q);
  amplitude = r * TimelineValue();
}

void DS_ExpandFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  BindCommonParameters(renderer);
  SetCentre();
  // The sign picks the slot: 0.3 sends {0.3, 0}, -0.3 sends {0, 0.3}, and 0 sends {0, 0}.
  const float values[2] = {amplitude > 0 ? amplitude : 0.0f, amplitude > 0 ? 0.0f : std::fabs(amplitude)};
  effect->SetFloatArray("amplitude", values, 2);
  DrawFullScreen(renderer);
}

// ---- radial wave --------------------------------------------------------------------------

DS_RadialWaveFX::DS_RadialWaveFX() {
  effectLink = DS_HLSLEffectFile(103, L"assetpak.dll");
  timing.flags |= 1;
  category = 1;
}

bool DS_RadialWaveFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_RadialWaveFX", kVersion);
  SaveParam(archive, amplitude);
  SaveParam(archive, spacing);
  SaveParam(archive, size);
  archive->WriteInt(inward.Value());
  return DS_CentralBased::Save(archive);
}

void DS_RadialWaveFX::Load(DS_IOF_Archive& archive, int version) {
  // Older versions keep the constructor's defaults for all four fields.
  if (version >= 2) {
    LoadParam(archive, amplitude);
    LoadParam(archive, spacing);
    LoadParam(archive, size);
    archive->ReadInt(inward.Value());
  }
  DS_CentralBased::Load(archive, archive.ReadParentVersion());
}

void DS_RadialWaveFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float w = static_cast<float>(renderer.GetWidth());
  const float h = static_cast<float>(renderer.GetHeight());
  // x stays 1 and y is the height times 75 over size, over the width; with a scaled size of 75 on
  // 800 x 600, y is 0.75.
  const float bg[2] = {1, RatioOrZero(h * 75.0f / size.ScaledValue(), w)};
  effect->SetFloatArray("bg_scale_factor", bg, 2);
  const SceneFrame& scene = GetCurrentSceneFrame();
  const D3DXVECTOR3& o = centre.Value();
  // The centre is scaled by the scene frame, not the renderer's size.
  const float c[2] = {RatioOrZero(o.x, static_cast<float>(scene.width)),
                      RatioOrZero(o.y, static_cast<float>(scene.height))};
  effect->SetFloatArray("center", c, 2);
  effect->SetFloat("frequency", 1.0f / spacing.ScaledValue());
  effect->SetFloat("amplitude", amplitude.ScaledValue() * TimelineValue());
  // Only inward 0 runs the rings' time backwards; any other value runs it forwards at the same
  // rate.
  effect->SetFloat("time", EffectTime() * (inward.Value() == 0 ? -0.08f : 0.08f));
  DrawFullScreen(renderer);
}

// ---- rotation -----------------------------------------------------------------------------

DS_RotationFX::DS_RotationFX() {
  speed.SetScale(0.005f);
  timing.flags |= 1;
  timing.applyMode.Value() = 2;
  category = 6;
}

bool DS_RotationFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_RotationFX", kVersion);
  SaveParam(archive, ratio);
  WriteParamValue(archive, tilt.Value());
  archive->WriteInt(reverse.Value());
  return DS_CentralBased::Save(archive);
}

void DS_RotationFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  LoadParam(archive, ratio);
  ReadParamValue(archive, tilt.Value());
  archive->ReadInt(reverse.Value());
  DS_CentralBased::Load(archive, archive.ReadParentVersion());
}

void DS_RotationFX::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  // The angle is the effect time itself, negated when reverse is anything but 0.
  angle = reverse.Value() == 0 ? EffectTime() : -EffectTime();
}

void DS_RotationFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float k = ratio.ScaledValue();
  D3DXMATRIX r = RotationZ(angle);
  // Stretching the rotation makes it follow an ellipse: at 90 degrees the matrix [0 1; -1 0] with
  // k 2 becomes [0 2; -0.5 0].
  r._12 *= k;
  r._21 /= k;
  const float a = static_cast<float>(tilt.Value()) * D3DX_PI / 180.0f;
  // Turning by -tilt, stretching, then turning back lines the ellipse's axes up with the tilt;
  // only the upper 2 x 2 goes to the shader.
  const D3DXMATRIX m = RotationZ(-a) * r * RotationZ(a);
  const float transform[4] = {m._11, m._12, m._21, m._22};
  effect->SetFloatArray("coord_transf", transform, 4);
  const D3DXVECTOR2 c = NormalisedCentre();
  const float offset[2] = {-c.x, -c.y};
  effect->SetFloatArray("offset", offset, 2);
  // Alpha follows the timeline only when applyMode is 1; the constructor sets 2, so by default it
  // stays 1.
  const float mix[4] = {1, 1, 1, timing.applyMode.Value() == 1 ? TimelineValue() : 1.0f};
  effect->SetFloatArray("mix_color", mix, 4);
  DrawFullScreen(renderer);
}

// ---- on a grid ----------------------------------------------------------------------------

void DS_GridCentralBased::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_CentralBased::AcquireEffect(mask);
  SpanGridOverQuad();
}

// ---- bend ---------------------------------------------------------------------------------

DS_BendFX::DS_BendFX() { speed.SetScale(0.02f); }

bool DS_BendFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BendFX", kVersion);
  SaveParam(archive, speedA);
  SaveParam(archive, speedB);
  SaveParam(archive, bend);
  archive->WriteInt(mode.Value());
  return DS_CentralBased::Save(archive);
}

void DS_BendFX::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, speedA);
  LoadParam(archive, speedB);
  LoadParam(archive, bend);
  archive->ReadInt(mode.Value());
  // Every version-1 mode moves up by 3 here, one more than in expand.
  if (version == 1) mode.Value() += 3;
  DS_CentralBased::Load(archive, archive.ReadParentVersion());
}

void DS_BendFX::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  const float p = speedA.ScaledValue();
  // Mode 0 bends backwards at speedA, mode 1 bends forwards at speedA, and any other mode mixes
  // both speeds by its wave.
  bendSpeed = mode.Value() == 0 ? -p : mode.Value() == 1 ? p : WaveMix(mode.Value(), p, speedB.ScaledValue());
}

void DS_BendFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  BindCommonParameters(renderer);
  SetCentre();
  // Unlike expand, the timeline is applied at draw time, not in AdvanceTime.
  effect->SetFloat("Angle", TimelineValue() * bendSpeed);
  effect->SetFloat("Bend", bend.ScaledValue());
  DrawByMaskMode(renderer);
}

// ---- embers from the centre ---------------------------------------------------------------

DS_EmberwingRadial::DS_EmberwingRadial() { speed.SetScale(0.1f); }

bool DS_EmberwingRadial::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_EmberwingRadial", kVersion);
  SaveParam(archive, amplitude);
  archive->WriteInt(axis.Value());
  return DS_CentralBased::Save(archive);
}

void DS_EmberwingRadial::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, amplitude);
  // A version-1 file sets the axis to 0 here and does not read one.
  if (version >= 2)
    archive->ReadInt(axis.Value());
  else
    axis.Value() = 0;
  DS_CentralBased::Load(archive, archive.ReadParentVersion());
}

void DS_EmberwingRadial::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  BindCommonParameters(renderer);
  SetCentre();
  const float a = amplitude.ScaledValue();
  // Axis 0 puts the amplitude in the second slot, any other value in the first: a of 0.2 with axis
  // 0 sends {0, 0.2}.
  const float values[2] = {axis.Value() == 0 ? 0.0f : a, axis.Value() == 0 ? a : 0.0f};
  effect->SetFloatArray("Amplitude", values, 2);
  effect->SetFloat("Shift", TurnShift(EffectTime()));
  DrawByMaskMode(renderer);
}

DS_EmberwingVortical::DS_EmberwingVortical() { speed.SetScale(0.1f); }

bool DS_EmberwingVortical::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_EmberwingVortical", kVersion);
  SaveParam(archive, ellipse);
  WriteParamValue(archive, tilt.Value());
  archive->WriteInt(reverse.Value());
  SaveParam(archive, amplitude);
  return DS_CentralBased::Save(archive);
}

void DS_EmberwingVortical::Load(DS_IOF_Archive& archive, int /*version*/) {
  LoadParam(archive, ellipse);
  ReadParamValue(archive, tilt.Value());
  archive->ReadInt(reverse.Value());
  LoadParam(archive, amplitude);
  DS_CentralBased::Load(archive, archive.ReadParentVersion());
}

void DS_EmberwingVortical::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  BindCommonParameters(renderer);
  SetCentre();
  // The tilt in degrees turns into radians; 30 gives about 0.524, and the shader gets the turn
  // both ways.
  const float a = static_cast<float>(tilt.Value()) * D3DX_PI / 180.0f;
  const D3DXMATRIX forward = RotationZ(a);
  const D3DXMATRIX back = RotationZ(-a);
  effect->SetMatrix("r_matrix2", &forward);
  effect->SetMatrix("r_matrix3", &back);
  effect->SetFloat("ElipsDeform", ellipse.ScaledValue());
  // Only reverse 1 flips the sign; any other value keeps it.
  effect->SetFloat("Amplitude", reverse.Value() == 1 ? -amplitude.ScaledValue() : amplitude.ScaledValue());
  effect->SetFloat("Shift", TurnShift(EffectTime()));
  DrawByMaskMode(renderer);
}
