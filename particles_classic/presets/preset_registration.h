#pragma once

// Registers the readers of the ready-made classic systems.
void RegisterPresetClasses();
