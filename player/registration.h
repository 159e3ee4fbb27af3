#pragma once

// Enters the player's persistent classes (lights, slides, texture sources) in their families' registries.
void RegisterPlayerClasses();

