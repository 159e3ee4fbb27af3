#pragma once

// Enters the player's persistent classes (the texture sources) in their families' registries.
void RegisterPlayerClasses();
