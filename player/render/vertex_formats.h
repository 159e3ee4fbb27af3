#pragma once
#include <d3d9.h>

#include <cstdint>

// The player's vertex layouts: little-endian and packed, colours ARGB with alpha on top.
namespace DX_V {

struct PCT {  // position, colour, one texture coordinate pair
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};

struct PCT2 {  // position, colour, two texture coordinate pairs
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
  float u2, v2;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
};

struct PT {  // position, one texture coordinate pair
  float x, y, z;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_TEX1;
};

struct PT2 {  // position, two texture coordinate pairs
  float x, y, z;
  float u, v;
  float u2, v2;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_TEX2;
};

struct PNT {  // position, normal, one texture coordinate pair
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
};

struct PNCT {  // position, normal, colour, one texture coordinate pair
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};

struct PC {  // position, colour
  float x, y, z;
  D3DCOLOR colour;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
};

struct TPC {  // pre-transformed position, colour
  float x, y, z, rhw;
  D3DCOLOR colour;
  static constexpr DWORD kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
};

struct TPCT {  // pre-transformed position, colour, one texture coordinate pair
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};

static_assert(sizeof(PCT) == 24 && PCT::kFVF == 0x142, "PCT layout");
static_assert(sizeof(PCT2) == 32 && PCT2::kFVF == 0x242, "PCT2 layout");
static_assert(sizeof(PT) == 20 && PT::kFVF == 0x102, "PT layout");
static_assert(sizeof(PT2) == 28 && PT2::kFVF == 0x202, "PT2 layout");
static_assert(sizeof(PNT) == 32 && PNT::kFVF == 0x112, "PNT layout");
static_assert(sizeof(PNCT) == 36 && PNCT::kFVF == 0x152, "PNCT layout");
static_assert(sizeof(PC) == 16 && PC::kFVF == 0x42, "PC layout");
static_assert(sizeof(TPC) == 20 && TPC::kFVF == 0x44, "TPC layout");
static_assert(sizeof(TPCT) == 28 && TPCT::kFVF == 0x144, "TPCT layout");

}  // namespace DX_V

// 16-bit indices address at most 65,536 vertices: one buffer holds at most this many quads,
// and every caller clamps with it.
constexpr uint32_t kMaxVertices = 65536;
constexpr uint32_t kMaxQuads = kMaxVertices / 4;
// Most quads one object's mesh holds: drawn in batches of kMaxQuads, each batch from its own
// base vertex, so one index pattern serves them all.
constexpr uint32_t kMaxObjectSprites = 65536;
