#include "support/gfx/x_mesh.h"

#include <cstdio>
#include <cstring>

std::string FlatSquareX(float half, const char* plane) {
  const bool xz = std::strcmp(plane, "xz") == 0;
  const float corners[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
  std::string text = "xof 0303txt 0032\n\nMesh Square {\n  4;\n";
  char line[96];
  for (int i = 0; i < 4; ++i) {
    const float a = corners[i][0], b = corners[i][1];
    std::snprintf(line, sizeof line, "  %f;%f;%f;%s\n", a, xz ? 0.0f : b, xz ? b : 0.0f, i < 3 ? "," : ";");
    text += line;
  }
  text += "  2;\n  3;0,2,1;,\n  3;2,3,1;;\n  MeshTextureCoords {\n    4;\n";
  text += "    0.0;1.0;,\n    1.0;1.0;,\n    0.0;0.0;,\n    1.0;0.0;;\n  }\n}\n";
  return text;
}

std::vector<uint8_t> MeshBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}
