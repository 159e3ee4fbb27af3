#pragma once

// Enters the shapes, graphs and figures in their families' registries.
void RegisterGeometryClasses();
