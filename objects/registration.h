#pragma once

// Enters the scene objects' persistent classes (the sprite objects) in the generic registry.
void RegisterSceneObjectClasses();
