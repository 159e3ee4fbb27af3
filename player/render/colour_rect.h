#pragma once
#include <initializer_list>

#include "player/render/meshes.h"

// A drawable rectangle of four vertices. It serves three layouts: world-space position and
// colour (the scene's mask bars), pre-transformed position and colour (the fade quad), and
// pre-transformed textured corners (ScreenQuad); the record knows which one it holds.
class ColourRect : public VertexMesh {
 public:
  ColourRect() : VertexMesh(DX_V::PC::kFVF, sizeof(DX_V::PC)) {}

  // Makes a position-colour buffer with the rectangle's corners, z 0, in strip order
  // (x, y+h), (x, y), (x+w, y+h), (x+w, y), all in `argb`.
  void Set(const FloatRect& rect, D3DCOLOR argb);
  // Moves the four corners of the existing buffer, keeping the colours; nothing without one.
  void SetCorners(const D3DXVECTOR3 (&positions)[4]);
  // Replaces the texture coordinates of a position-texture rectangle, keeping the corners;
  // nothing in another layout or without a buffer.
  void SetTexCoords(const D3DXVECTOR2 (&uv)[4]);
  // Replaces each corner's RGB and keeps its alpha.
  void SetColor(D3DCOLOR rgb);
  // Each corner's alpha byte from a in 0..1 (saturated), colours kept.
  void SetCornerAlphas(float a0, float a1, float a2, float a3);
  // Makes four position-texture vertices instead, for quads that effects draw over.
  bool CreateQuadVertexBufferPT() { return CreateQuadBuffer<DX_V::PT>(); }

 protected:
  // Releases the buffer and makes four vertices of V, as a two-triangle strip.
  template <class V>
  bool CreateQuadBuffer() {
    SetLayout(V::kFVF, sizeof(V));
    primitiveType_ = D3DPT_TRIANGLESTRIP;
    primitiveCount_ = 2;
    return RecreateVertexBuffer(4);
  }

 private:
  // Where the colour sits in a vertex of this layout; 0 when it has none.
  UINT ColourOffset() const;
};

// Draws `rects` in their vertex colours alone: stage 0 selects the diffuse colour and alpha
// for these draws, whatever a fixed-function object left in the stage (a modulating alpha
// would square a fade's alpha), and its arguments go back to the texture afterwards.
void DrawInVertexColours(IDirect3DDevice9* device, std::initializer_list<const ColourRect*> rects);
