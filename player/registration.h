#pragma once

// Enters the player's persistent classes (lights, slides, texture sources, sound objects) in their families' registries.
void RegisterPlayerClasses();

// Enters every persistent class of every subsystem, through each subsystem's own
// registration function. The player calls it before it reads a project, and the tag-table
// test calls it, so the test checks what ships.
void RegisterAllClasses();
