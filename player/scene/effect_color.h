#pragma once
#include <d3dx9.h>

// Sets the effect's "Color" to the red, green and blue bytes of `colour` (red in the low
// byte) and `alpha`, each divided by 255.
void SetEffectColor(ID3DXEffect* effect, DWORD colour, int alpha);
