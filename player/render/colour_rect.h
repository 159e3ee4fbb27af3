#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "player/render/meshes.h"

// A drawable rectangle of four vertices. It serves three layouts: world-space position and
// colour (the scene's mask bars), pre-transformed position and colour (the fade quad), and
// pre-transformed textured corners (ScreenQuad); the record knows which one it holds.
//
// Fades, cameras and lights change rectangles from frame to frame, often one field at a
// time. The four vertices are kept in plain memory: each change edits that copy, and the
// buffer, a dynamic one, is written whole in one lock, only when the vertices differ from
// what it holds.
class ColourRect : public VertexMesh {
 public:
  ColourRect() : VertexMesh(DX_V::PC::kFVF, sizeof(DX_V::PC), BufferWrites::kRewritten) {}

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
  // Releases the buffer and makes four zeroed vertices of V, as a two-triangle strip.
  template <class V>
  bool CreateQuadBuffer() {
    static_assert(sizeof(V) <= kMaxStride, "a rectangle's vertex fits the copy");
    SetLayout(V::kFVF, sizeof(V));
    primitiveType_ = D3DPT_TRIANGLESTRIP;
    primitiveCount_ = 2;
    corners_ = {};
    written_ = false;
    return RecreateVertexBuffer(4);
  }
  // Hands the four vertices, as V, to `edit`, then writes them if they changed; nothing in
  // another layout or without a buffer.
  template <class V, class Edit>
  void EditCorners(Edit&& edit) {
    if (sizeof(V) == Stride() && V::kFVF == Fvf())
      EditBytes([&](uint8_t* bytes) { edit(reinterpret_cast<V*>(bytes)); });
  }

 private:
  static constexpr UINT kMaxStride = sizeof(DX_V::TPCT);
  struct alignas(float) Corners {
    uint8_t bytes[4 * kMaxStride];
  };

  // Where the colour sits in a vertex of this layout; 0 when it has none.
  UINT ColourOffset() const;
  // EditCorners for any layout: `edit` gets the vertices' bytes.
  template <class Edit>
  void EditBytes(Edit&& edit) {
    if (!VertexBuffer()) return;
    Corners edited = corners_;
    edit(edited.bytes);
    const UINT bytes = 4 * Stride();
    if (written_ && std::memcmp(edited.bytes, corners_.bytes, bytes) == 0) return;
    corners_ = edited;
    written_ =
        vertices_.Write<uint8_t>(bytes, [&](uint8_t* out) { std::memcpy(out, corners_.bytes, bytes); });
  }

  Corners corners_{};
  bool written_ = false;  // the buffer holds corners_
};

// Draws `rects` in their vertex colours alone: stage 0 selects the diffuse colour and alpha
// for these draws, whatever a fixed-function object left in the stage (a modulating alpha
// would square a fade's alpha), and its arguments go back to the texture afterwards.
void DrawInVertexColours(IDirect3DDevice9* device, std::initializer_list<const ColourRect*> rects);
