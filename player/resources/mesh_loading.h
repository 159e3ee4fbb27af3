#pragma once
#include <d3dx9.h>

#include <cstdint>

#include "player/render/com_ref.h"

// A mesh ready to draw: position, normal and one texture coordinate pair per vertex
// (vertex format 0x112), 16-bit indices, both buffers managed and write-only, with the
// bounding sphere of its vertices. Copies share the buffers.
struct MeshEntry {
  static constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

  ComRef<IDirect3DVertexBuffer9> vertices;
  ComRef<IDirect3DIndexBuffer9> indices;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
};

// An X-format mesh (text or binary) from memory: cloned to vertex format 0x112 with
// computed normals, optimised in place, copied into the entry's buffers.
HRESULT LoadMeshFromMemory(const void* bytes, uint32_t size, MeshEntry& mesh);
// The same from an X file.
HRESULT LoadMeshFromFile(const wchar_t* path, MeshEntry& mesh);
// The same from `module`'s "DDS" resource `number` (low 16 bits).
HRESULT LoadModuleResourceMesh(HMODULE module, uint32_t number, MeshEntry& mesh);
