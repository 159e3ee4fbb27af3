/*
 * Keeps a rectangle's four vertices as bytes in corners_ and pushes them to the buffer through
 * EditBytes, which writes only when they change. The typed setters go through EditCorners and do
 * nothing for a different layout. The colour setters find the diffuse colour with ColourOffset and
 * do nothing for layouts without one.
 */
#include "player/render/colour_rect.h"

void ColourRect::Set(const FloatRect& rect, D3DCOLOR argb) {
  // A fresh buffer clears written_, so the edit below always writes.
  CreateQuadBuffer<DX_V::PC>();
  EditCorners<DX_V::PC>([&](DX_V::PC* out) { WriteRectCorners(out, rect, argb); });
}

void ColourRect::SetCorners(const D3DXVECTOR3 (&positions)[4]) {
  EditBytes([&](uint8_t* out) { WritePositions(out, Stride(), positions); });
}

void ColourRect::SetTexCoords(const D3DXVECTOR2 (&uv)[4]) {
  EditCorners<DX_V::PT>([&](DX_V::PT* out) { WriteQuadTexCoords(out, uv); });
}

UINT ColourRect::ColourOffset() const {
  if (!(Fvf() & D3DFVF_DIFFUSE)) return 0;
  // The colour follows the position: 16 bytes after an XYZRHW position, 12 after an XYZ one.
  return (Fvf() & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 4 * sizeof(float) : 3 * sizeof(float);
}

void ColourRect::SetColor(D3DCOLOR rgb) {
  const UINT offset = ColourOffset();
  if (offset == 0) return;
  EditBytes([&](uint8_t* out) { WriteCornerRgb(out, Stride(), offset, rgb); });
}

void ColourRect::SetCornerAlphas(float a0, float a1, float a2, float a3) {
  const UINT offset = ColourOffset();
  if (offset == 0) return;
  const float alphas[4] = {a0, a1, a2, a3};
  EditBytes([&](uint8_t* out) { WriteCornerAlphas(out, Stride(), offset, alphas); });
}

void DrawInVertexColours(IDirect3DDevice9* device, std::initializer_list<const ColourRect*> rects) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  for (const ColourRect* rect : rects) rect->DrawPrimitives(device);
  // Only the arguments go back to the texture; both ops stay SELECTARG1.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}
