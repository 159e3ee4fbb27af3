#pragma once
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/render/com_ref.h"

// A managed 4 x 4 A8R8G8B8 texture of one colour; null when it cannot be made.
ComRef<IDirect3DTexture9> SolidTexture(IDirect3DDevice9* device, uint32_t argb);

// The same with its left two columns `leftArgb` and its right two `rightArgb`: read with
// a linear filter, u below 3/8 gives the left colour and u above 5/8 the right one.
ComRef<IDirect3DTexture9> TwoColourTexture(IDirect3DDevice9* device, uint32_t leftArgb, uint32_t rightArgb);

// A real effect made from written bytes, as the player's effect factory makes it.
ComRef<ID3DXEffect> LoadEffect(const std::vector<uint8_t>& bytes);

// Runs every pass of `technique` over a pre-transformed quad covering render target 0,
// whose vertices have the colour `vertexArgb`, inside a scene of its own.
void DrawQuadWithTechnique(IDirect3DDevice9* device, ID3DXEffect* effect, const char* technique,
                           uint32_t vertexArgb);

// The colour channels of two pixels (alpha ignored) differ by at most one step of rounding.
::testing::AssertionResult WithinOneStep(uint32_t actual, uint32_t expected);
