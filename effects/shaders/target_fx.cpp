/*
 * Acquires the base effect and then makes the ping-pong targets through the 2D light's
 * scaled-target helper.
 */
#include "effects/shaders/target_fx.h"

#include "player/slides/light.h"

void DS_TargetFX::AcquireEffect(const ComRef<IDirect3DTexture9>& mask) {
  DS_FX_Constructor::AcquireEffect(mask);
  MakeTarget();
}

bool DS_TargetFX::MakeTarget() { return DS_2D_Light::CreateScaledTarget(target); }
