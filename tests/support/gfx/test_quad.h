#pragma once
#include <d3d9.h>

#include <cstdint>

// Draws a pre-transformed quad over the whole of render target 0 with one diffuse colour
// and texture coordinates 0..1, under whatever states are set. Call between BeginScene and
// EndScene.
void DrawTestQuad(IDirect3DDevice9* device, uint32_t colour);
