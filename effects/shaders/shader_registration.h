#pragma once

// Enters the full-screen shader effects in the generic registry.
void RegisterShaderEffectClasses();
