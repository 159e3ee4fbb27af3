#pragma once
#include <d3dx9.h>

// Tells the effect that the device is lost, so that it holds nothing that keeps the reset
// from succeeding.
//
// OnLostDevice lets go of the default-pool textures set as parameters, but this
// platform's effects keep the states each technique's Begin saved, and with them the
// textures bound then (a slide's capture, a blur target). So the texture stages are
// emptied, as the reset would, and each technique begins and ends once more, saving empty
// stages in their place. The current technique stays current.
void ReleaseEffectForReset(ID3DXEffect* effect);
