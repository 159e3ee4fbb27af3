#pragma once

// Enters the classic particle systems' classes (so far the through-space field) in their
// registries.
void RegisterClassicParticleClasses();
