/*
 * Packs a COLORREF colour and an alpha into normalised floats for an effect's "Color".
 */
#include "player/scene/effect_color.h"

void SetEffectColor(ID3DXEffect* effect, DWORD colour, int alpha) {
  const float rgba[4] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                         ((colour >> 16) & 0xFF) / 255.0f, alpha / 255.0f};
  effect->SetFloatArray("Color", rgba, 4);
}
