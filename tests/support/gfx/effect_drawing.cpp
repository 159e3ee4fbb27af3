#include "support/gfx/effect_drawing.h"

#include "player/render/effect_factory.h"
#include "support/gfx/test_quad.h"

ComRef<IDirect3DTexture9> SolidTexture(IDirect3DDevice9* device, uint32_t argb) {
  ComRef<IDirect3DTexture9> texture;
  if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive(), nullptr)))
    return {};
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return {};
  for (int y = 0; y < 4; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 4; ++x) row[x] = argb;
  }
  texture->UnlockRect(0);
  return texture;
}

ComRef<ID3DXEffect> LoadEffect(const std::vector<uint8_t>& bytes) {
  ComRef<ID3DXEffect> effect;
  CreateEffectFromBytes(bytes.data(), static_cast<UINT>(bytes.size()), effect.Receive());
  return effect;
}

void DrawQuadWithTechnique(IDirect3DDevice9* device, ID3DXEffect* effect, const char* technique,
                           uint32_t vertexArgb) {
  device->BeginScene();
  effect->SetTechnique(technique);
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    DrawTestQuad(device, vertexArgb);
    effect->EndPass();
  }
  effect->End();
  device->EndScene();
}
