/*
 * Appends one letter square to the mesh as four 32-byte vertex records, two triangles and one
 * subset id per triangle.
 */
#include "support/gfx/letter_mesh.h"

#include <cstring>

LetterMesh& LetterMesh::AddLetter(float x0, float y0, float x1, float y1, uint32_t subset) {
  const uint16_t first = static_cast<uint16_t>(VertexCount());
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  for (const auto& corner : corners) {
    const float vertex[8] = {corner[0], corner[1], 0, 0, 0, 1, 0, 0};
    const auto* bytes = reinterpret_cast<const uint8_t*>(vertex);
    vertices.insert(vertices.end(), bytes, bytes + sizeof vertex);
  }
  // Indices are offset by the vertex count before this letter, so a second letter gets
  // 4,5,6,6,5,7.
  for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(first + i));
  attributes.insert(attributes.end(), 2, subset);
  return *this;
}
