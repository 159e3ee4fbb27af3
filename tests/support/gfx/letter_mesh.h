#pragma once
#include <cstdint>
#include <vector>

// A text mesh as the authoring tool stores it: position-normal-texture vertices (FVF
// 0x112, 32 bytes), three 16-bit indices per face and one subset id per face. Letters
// are flat squares in the z = 0 plane, their normals along +z.
struct LetterMesh {
  static constexpr int kFvf = 0x112;
  static constexpr int kStride = 32;

  // A square from (x0, y0) to (x1, y1) in subset `subset`, two faces.
  LetterMesh& AddLetter(float x0, float y0, float x1, float y1, uint32_t subset);

  int VertexCount() const { return static_cast<int>(vertices.size() / kStride); }
  int FaceCount() const { return static_cast<int>(attributes.size()); }
  // The mesh as a record of the player's stored-mesh type (counts, format and data).
  template <class Record>
  Record ToRecord() const {
    Record record;
    record.faceCount = FaceCount();
    record.vertexCount = VertexCount();
    record.fvf = kFvf;
    record.stride = kStride;
    record.vertices = vertices;
    record.indices = indices;
    record.attributes = attributes;
    return record;
  }

  std::vector<uint8_t> vertices;
  std::vector<uint16_t> indices;
  std::vector<uint32_t> attributes;
};
