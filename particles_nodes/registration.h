#pragma once

// Enters the node systems' classes (so far the point-group physics) in the item registry.
void RegisterNodeParticleClasses();
