/*
 * Runs a plant generator whose motion lies wholly in an effect. Advance only steps the clock, and
 * Draw passes the clock's local time and the scaled frequency, wave and bend magnitudes to the
 * effect, then draws layer 0 with it. Save and Load handle these four parameters before the
 * DS_SingleRectGN block.
 */
#include "objects/generators/plant.h"

#include "core/params/param_archive.h"
#include "objects/generators/particles_obj.h"
#include "player/render/ab_render.h"

bool DS_Plant::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_Plant", kVersion);
  SaveParam(archive, speed);
  SaveParam(archive, frequency);
  SaveParam(archive, waveMagnitude);
  SaveParam(archive, bendMagnitude);
  return DS_SingleRectGN::Save(archive);
}

// The version is ignored: every stored plant block is read with the same four parameters.
void DS_Plant::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, speed);
  LoadParam(archive, frequency);
  LoadParam(archive, waveMagnitude);
  LoadParam(archive, bendMagnitude);
  DS_SingleRectGN::Load(archive, archive.ReadParentVersion());
}

void DS_Plant::Advance(float time, DS_ParticlesObj&) { StepClock(time); }

void DS_Plant::Draw(DS_ABRender& renderer, DS_ParticlesObj& object) {
  ID3DXEffect* fx = effect.Get();
  // Nothing is drawn without an effect or a layer.
  if (!fx || object.LayerCount() == 0) return;
  // Only timing mode 1 fades the plant with its timeline.
  const float alpha = timing.Value() == 1 ? timing.Current()->GetValue() : 1.0f;
  fx->SetTechnique("Main");
  fx->SetTexture("Texture", SlotTexture(0));
  fx->SetFloat("Time", clock.localTime);
  fx->SetFloat("Frequency", frequency.ScaledValue());
  fx->SetFloat("WMagnitude", waveMagnitude.ScaledValue());
  fx->SetFloat("BMagnitude", bendMagnitude.ScaledValue());
  const float colour[4] = {1, 1, 1, alpha};
  fx->SetFloatArray("color", colour, 4);
  const SpriteLayer& layer = object.Layer(0);
  // Two triangles per sprite, so the range is 2 x the sprite count.
  if (layer.count > 0) renderer.DrawIndexedPCTRange(layer.mesh, fx, 0, 2 * layer.count);
}
