/*
 * Draws a water surface over the picture. Both constructors bind the angle parameter to
 * UpdateDirection, so any change of angle recomputes the direction vector. AcquireEffect fetches
 * the bump texture before the base acquisition, and AdvanceTime turns a scaled 2 x 2 bump rotation
 * every tick. ApplyParameters derives projection points, wave vectors, a light half-vector and the
 * colour, hands them to the shader and draws full screen. Save and Load share one field order that
 * ends with the base block.
 */
#include "effects/shaders/water_fx.h"

#include <cmath>

#include "core/params/param_archive.h"

DS_WaterFX::DS_WaterFX() {
  effectLink = DS_HLSLEffectFile(90, L"assetpak.dll");
  speed.SetScale(0.02f);
  speed.Set(50);
  scale.Set(30);
  colour.Value() = 0x00FFFFFF;
  bindings.Bind(&DS_WaterFX::UpdateDirection, &angle);
  UpdateDirection();
}

// The bindings member is left to its default initializer, which takes this object. The body then
// binds to this copy's own angle, so changes to the copy never reach the original.
DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : DS_FX_Constructor(other),
      depth(other.depth),
      bumpScale(other.bumpScale),
      waveStrength(other.waveStrength),
      waveLength(other.waveLength),
      angle(other.angle),
      shadows(other.shadows),
      lightHeight(other.lightHeight),
      colour(other.colour),
      bumpLink(other.bumpLink),
      bumpTexture(other.bumpTexture) {
  std::copy(std::begin(other.bumpRotation), std::end(other.bumpRotation), bumpRotation);
  bindings.Bind(&DS_WaterFX::UpdateDirection, &angle);
  UpdateDirection();
}

void DS_WaterFX::UpdateDirection() {
  // Converts degrees to radians, so an angle of 90 gives the direction (0, 1).
  const float a = static_cast<float>(angle.Value()) * D3DX_PI / 180.0f;
  direction = D3DXVECTOR4(std::cos(a), std::sin(a), 0, 0);
}

bool DS_WaterFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_WaterFX", kVersion);
  SaveParam(archive, depth);
  SaveParam(archive, bumpScale);
  SaveParam(archive, waveStrength);
  SaveParam(archive, waveLength);
  WriteParamValue(archive, angle.Value());
  SaveParam(archive, shadows);
  SaveParam(archive, lightHeight);
  archive->WriteInt(static_cast<int>(colour.Value()));
  SaveImageLink(archive, bumpLink);
  return DS_FX_Constructor::Save(archive);
}

void DS_WaterFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  LoadParam(archive, depth);
  LoadParam(archive, bumpScale);
  LoadParam(archive, waveStrength);
  LoadParam(archive, waveLength);
  ReadParamValue(archive, angle.Value());
  LoadParam(archive, shadows);
  LoadParam(archive, lightHeight);
  ReadParamValue(archive, colour.Value());
  ReadImageFileLink(archive, bumpLink);
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_WaterFX::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  bumpTexture = FirstImageFrame(bumpLink);
  DS_FX_Constructor::AcquireEffect(mask);
}

void DS_WaterFX::AdvanceTime(float time) {
  DS_FX_Constructor::AdvanceTime(time);
  // The bump map turns 4.5 radians per unit of effect time.
  const float a = EffectTime() * 0.5f * 9.0f;
  const float w = bumpScale.ScaledValue();
  // The layout is cos, -sin, sin, cos: a rotation scaled uniformly by the bump scale.
  bumpRotation[0] = std::cos(a) * w;
  bumpRotation[1] = -(std::sin(a) * w);
  bumpRotation[2] = std::sin(a) * w;
  bumpRotation[3] = std::cos(a) * w;
}

void DS_WaterFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float d = depth.ScaledValue();
  // A depth of 0.5 gives x = 3, so P2.y = (√3 + 3) / 2, about 2.37.
  const float x = 2.0f / d - 1.0f;
  if (bumpTexture) effect->SetTexture("BumpMap", bumpTexture.Get());
  effect->SetFloatArray("BampTrans", bumpRotation, 4);
  const float p1[3] = {d - 1.0f, -1.0f, d - 1.0f};
  const float p2[3] = {1.0f, (std::sqrt(x) + x) / (x - 1.0f), 1.0f};
  effect->SetFloatArray("P1", p1, 3);
  effect->SetFloatArray("P2", p2, 3);
  effect->SetFloat("Time", EffectTime() * 2.0f);
  // Direction1 grows as the wavelength shrinks, and Direction2 grows with the strength. Both point
  // against the angle's direction.
  const float k1 = -0.5f / waveLength.ScaledValue();
  const float k2 = -0.5f * waveStrength.ScaledValue();
  const float d1[2] = {direction.x * k1, direction.y * k1};
  const float d2[2] = {direction.x * k2, direction.y * k2};
  effect->SetFloatArray("Direction1", d1, 2);
  effect->SetFloatArray("Direction2", d2, 2);
  effect->SetFloat("Shadows", shadows.ScaledValue());
  // The light vector (1, 2, height) is normalised, so only its direction reaches the shader.
  D3DXVECTOR3 half(1, 2, lightHeight.ScaledValue());
  D3DXVec3Normalize(&half, &half);
  effect->SetFloatArray("Vhalf", half, 3);
  const unsigned long c = colour.Value();
  // Takes the bytes at shifts 0, 8 and 16 as red, green and blue.
  const float rgb[3] = {ColourChannel(c, 0), ColourChannel(c, 8), ColourChannel(c, 16)};
  effect->SetFloatArray("Color", rgb, 3);
  DrawFullScreen(renderer);
}
