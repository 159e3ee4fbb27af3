/*
 * Helpers for drawing tests: small textures filled by locking them, effects built through the
 * player's factory, one quad drawn through every pass of a technique, and a colour comparison that
 * tolerates rounding. They take the device from the caller and hold no state of their own.
 */
#include "support/gfx/effect_drawing.h"

#include <cstdio>
#include <cstdlib>

#include "player/render/effect_factory.h"
#include "support/gfx/test_quad.h"

ComRef<IDirect3DTexture9> SolidTexture(IDirect3DDevice9* device, uint32_t argb) {
  // Both halves get the same colour, so every texel is `argb`.
  return TwoColourTexture(device, argb, argb);
}

ComRef<IDirect3DTexture9> TwoColourTexture(IDirect3DDevice9* device, uint32_t leftArgb, uint32_t rightArgb) {
  ComRef<IDirect3DTexture9> texture;
  if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive(), nullptr)))
    return {};
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return {};
  for (int y = 0; y < 4; ++y) {
    // Rows are found through Pitch, in bytes, since a locked row may be longer than 4 pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    // Columns 0 and 1 take the left colour, 2 and 3 the right one.
    for (int x = 0; x < 4; ++x) row[x] = x < 2 ? leftArgb : rightArgb;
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

::testing::AssertionResult WithinOneStep(uint32_t actual, uint32_t expected) {
  // Shifts 0, 8 and 16 take blue, green and red; the alpha byte is never compared. Channels 0x80
  // and 0x81 pass, 0x80 and 0x82 fail.
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = (actual >> shift) & 0xFF;
    const int e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > 1) {
      char text[48];
      std::snprintf(text, sizeof text, "0x%06X is not 0x%06X", actual & 0xFFFFFF, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}
