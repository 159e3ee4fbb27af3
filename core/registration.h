#pragma once

// Enters the core's persistent classes (the timelines) in their families' registries.
void RegisterCoreClasses();
