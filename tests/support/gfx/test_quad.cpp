/*
 * Draws one quad covering render target 0 as a two-triangle strip of pre-transformed vertices
 * sized from the target's description.
 */
#include "support/gfx/test_quad.h"

#include "player/render/com_ref.h"

namespace {

// Field order matches the XYZRHW, DIFFUSE, TEX1 format set before the draw.
struct QuadVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

}  // namespace

void DrawTestQuad(IDirect3DDevice9* device, uint32_t colour) {
  ComRef<IDirect3DSurface9> target;
  D3DSURFACE_DESC desc{};
  // Nothing is drawn when the render target or its description cannot be had.
  if (FAILED(device->GetRenderTarget(0, target.Receive())) || FAILED(target->GetDesc(&desc))) return;
  // The half-pixel shift lines pixel centres up with texel centres: on a 64-wide target the quad
  // runs from -0.5 to 63.5.
  const float w = static_cast<float>(desc.Width) - 0.5f;
  const float h = static_cast<float>(desc.Height) - 0.5f;
  const QuadVertex quad[4] = {{-0.5f, -0.5f, 0.0f, 1.0f, colour, 0.0f, 0.0f},
                              {w, -0.5f, 0.0f, 1.0f, colour, 1.0f, 0.0f},
                              {-0.5f, h, 0.0f, 1.0f, colour, 0.0f, 1.0f},
                              {w, h, 0.0f, 1.0f, colour, 1.0f, 1.0f}};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}
