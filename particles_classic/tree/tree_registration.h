#pragma once

// Enters the particle-system tree's root and nodes in their registries.
void RegisterTreeClasses();
