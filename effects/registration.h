#pragma once

// Enters the two-dimensional lights and the full-screen effects in their registries.
void RegisterEffectClasses();
