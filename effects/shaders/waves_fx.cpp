/*
 * Draws waves running across the screen. Bind ties both angle and reverse to UpdateDirections, and
 * both constructors call it, so the direction and normal vectors follow either parameter.
 * ApplyParameters sends the negated direction, the normal, the frequency, an amplitude scaled by
 * the timeline and a slowed clock, then draws full screen.
 */
#include "effects/shaders/waves_fx.h"

#include "core/params/param_archive.h"

DS_WavesFX::DS_WavesFX() {
  effectLink = DS_HLSLEffectFile(77, L"assetpak.dll");
  speed.Set(25);
  timing.flags |= 1;
  category = 1;
  Bind();
}

// The bindings member is not copied, so Bind ties this copy's own parameters to this object.
DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : DS_FX_Constructor(other),
      amplitude(other.amplitude),
      wavelength(other.wavelength),
      angle(other.angle),
      reverse(other.reverse) {
  Bind();
}

void DS_WavesFX::Bind() {
  bindings.Bind(&DS_WavesFX::UpdateDirections, &angle);
  bindings.Bind(&DS_WavesFX::UpdateDirections, &reverse);
  UpdateDirections();
}

void DS_WavesFX::UpdateDirections() {
  D3DXMATRIX m;
  // Rotates by 360 minus the angle, which is clockwise. An angle of 90 turns the vector (1, 0)
  // into (0, -1).
  D3DXMatrixRotationZ(&m, (360.0f - static_cast<float>(angle.Value())) * D3DX_PI / 180.0f);
  const D3DXVECTOR4 along(1, 0, 0, 0), across(0, 1, 0, 0), back(-1, 0, 0, 0);
  D3DXVec4Transform(&direction, &along, &m);
  // With reverse set, the normal comes from (-1, 0) instead of (0, 1).
  D3DXVec4Transform(&normal, reverse.Value() ? &back : &across, &m);
}

bool DS_WavesFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_WavesFX", kVersion);
  SaveParam(archive, amplitude);
  SaveParam(archive, wavelength);
  WriteParamValue(archive, angle.Value());
  archive->WriteInt(reverse.Value());
  return DS_FX_Constructor::Save(archive);
}

void DS_WavesFX::Load(DS_IOF_Archive& archive, int /*version*/) {
  LoadParam(archive, amplitude);
  LoadParam(archive, wavelength);
  ReadParamValue(archive, angle.Value());
  archive->ReadInt(reverse.Value());
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_WavesFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float along[2] = {-direction.x, -direction.y};
  const float across[2] = {normal.x, normal.y};
  effect->SetFloatArray("direction", along, 2);
  effect->SetFloatArray("direction_n", across, 2);
  // Frequency is the inverse of the wavelength, so a scaled wavelength of 0.05 gives 20.
  effect->SetFloat("frequency", 1.0f / wavelength.ScaledValue());
  effect->SetFloat("amplitude", amplitude.ScaledValue() * TimelineValue());
  effect->SetFloat("time", EffectTime() * 0.08f);
  DrawFullScreen(renderer);
}
