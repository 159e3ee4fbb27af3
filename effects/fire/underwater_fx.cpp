/*
 * Stores and draws the underwater ripple. Its two scaled parameters are written before the base
 * block and read back with no version check. ApplyParameters derives the wave frequency from the
 * target's aspect and then makes the full-screen draw.
 */
#include "effects/fire/underwater_fx.h"

#include "core/params/param_archive.h"
#include "player/render/ab_render.h"

DS_UnderwaterFX::DS_UnderwaterFX() {
  effectLink = DS_HLSLEffectFile(88, L"assetpak.dll");
  speed.Set(25);
}

bool DS_UnderwaterFX::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_UnderwaterFX", kVersion);
  SaveParam(archive, amplitude);
  SaveParam(archive, wavelength);
  return DS_FX_Constructor::Save(archive);
}

void DS_UnderwaterFX::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, amplitude);
  LoadParam(archive, wavelength);
  DS_FX_Constructor::Load(archive, archive.ReadParentVersion());
}

void DS_UnderwaterFX::ApplyParameters(DS_ABRender& renderer) {
  if (!effect) return;
  const float aspect = Aspect(renderer);
  // The frequency is aspect / wavelength across and 1 / wavelength down. An aspect of 1.6 with a
  // wavelength of 0.1 gives 16 and 10.
  const float frequency[2] = {RatioOrZero(aspect, wavelength.ScaledValue()),
                              RatioOrZero(1.0f, wavelength.ScaledValue())};
  effect->SetFloatArray("frequency", frequency, 2);
  effect->SetFloat("amplitude", amplitude.ScaledValue());
  effect->SetFloat("time", EffectTime() * 0.08f);
  DrawFullScreen(renderer);
}
