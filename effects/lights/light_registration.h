#pragma once

// Enters the fixed-function lights in the DS_2D_Light registry.
void RegisterLightClasses();
