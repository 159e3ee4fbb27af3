#pragma once

// Enters the player's persistent classes (lights, slides, texture sources, sound objects) in their families'
// registries.
void RegisterPlayerClasses();
