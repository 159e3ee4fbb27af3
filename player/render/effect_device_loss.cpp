/*
 * Clears every texture stage and replays each technique's Begin and End, so that the states they
 * save hold no textures. It then calls OnLostDevice.
 */
#include "player/render/effect_device_loss.h"

#include "player/render/device.h"

namespace {

void UnbindTextureStages(IDirect3DDevice9* device) {
  for (DWORD stage = 0; stage < 16; ++stage) device->SetTexture(stage, nullptr);
  // Sixteen pixel stages, then the four vertex texture samplers.
  for (DWORD stage = D3DVERTEXTEXTURESAMPLER0; stage <= D3DVERTEXTEXTURESAMPLER3; ++stage)
    device->SetTexture(stage, nullptr);
}

}  // namespace

void ReleaseEffectForReset(ID3DXEffect* effect) {
  if (!effect) return;
  D3DXEFFECT_DESC desc{};
  if (IDirect3DDevice9* device = CurrentDevice(); device && SUCCEEDED(effect->GetDesc(&desc))) {
    UnbindTextureStages(device);
    const D3DXHANDLE current = effect->GetCurrentTechnique();
    for (UINT i = 0; i < desc.Techniques; ++i) {
      const D3DXHANDLE technique = effect->GetTechnique(i);
      UINT passes = 0;
      if (technique && SUCCEEDED(effect->SetTechnique(technique)) && SUCCEEDED(effect->Begin(&passes, 0)))
        effect->End();
    }
    if (current) effect->SetTechnique(current);
  }
  // Runs even without a device or a description.
  effect->OnLostDevice();
}
