#pragma once

// Registers every persistent class built so far, family by family, as the player does
// before it reads a project. Each subsystem adds its registration call in the .cpp.
void RegisterAllClasses();
