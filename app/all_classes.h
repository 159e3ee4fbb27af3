#pragma once

// Enters every persistent class of every subsystem, through each subsystem's own
// registration function. The player calls it before it reads a project, and the tag-table
// test calls it, so the test checks what ships. It lives in a library of its own, above
// every subsystem library, since those that draw link the player.
void RegisterAllClasses();
