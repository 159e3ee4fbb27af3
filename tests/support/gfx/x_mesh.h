#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Small meshes in the text X format, as a project stores them.

// A square of side 2 x `half` around the origin, two triangles with texture coordinates,
// lying in the plane of the two axes `plane` names ("xy", "xz", "yz").
std::string FlatSquareX(float half, const char* plane);
// The text as bytes.
std::vector<uint8_t> MeshBytes(const std::string& text);
