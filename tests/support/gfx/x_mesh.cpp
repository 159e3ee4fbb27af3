/*
 * Writes a square as a text X mesh: four vertices, two triangles and four texture coordinates.
 */
#include "support/gfx/x_mesh.h"

#include <cstdio>

std::string FlatSquareX(float half, const char* plane) {
  const float corners[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
  std::string text = "xof 0303txt 0032\n\nMesh Square {\n  4;\n";
  char line[96];
  for (int i = 0; i < 4; ++i) {
    float position[3] = {0, 0, 0};
    // The plane's letters index the position, so "xz" puts the corners in x and z and leaves y at
    // 0; letters outside x to z are not allowed.
    position[plane[0] - 'x'] = corners[i][0];
    position[plane[1] - 'x'] = corners[i][1];
    // Each vertex line but the last ends with a comma, and the last ends the list with a
    // semicolon.
    std::snprintf(line, sizeof line, "  %f;%f;%f;%s\n", position[0], position[1], position[2],
                  i < 3 ? "," : ";");
    text += line;
  }
  // Triangles 0,2,1 and 2,3,1 share the diagonal from corner 1 to corner 2.
  text += "  2;\n  3;0,2,1;,\n  3;2,3,1;;\n  MeshTextureCoords {\n    4;\n";
  text += "    0.0;1.0;,\n    1.0;1.0;,\n    0.0;0.0;,\n    1.0;0.0;;\n  }\n}\n";
  return text;
}

std::vector<uint8_t> MeshBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}
