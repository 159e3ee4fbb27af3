#pragma once
#include "core/params/scaled_blocks.h"

class ClassicParticle;

// The oscillation a ModeTwoScaledParams group chooses (mode 1 harmonic, 2 noise, other
// modes none), attached to factors[channel] of `p` and applied once at once. They live
// here rather than with the group because the core cannot see the particle.

// Swings the factor about 1 - amplitude: harmonic offset 1 - A, noise of amplitude 4A.
void AttachFactorModulation(const ModeTwoScaledParams& params, int channel, ClassicParticle& p);
// Swings the factor about 0: harmonic between -A and A, noise times 2A.
void AttachCenteredModulation(const ModeTwoScaledParams& params, int channel, ClassicParticle& p);
