#pragma once
#include <d3dx9.h>

#include <vector>

#include "player/render/grid_mesh.h"
#include "player/render/meshes.h"

// The records the renderer's mesh slots draw. Their owners are the sprite and mesh scene
// objects; the renderer sees only what it draws, so it depends on no scene-object class.

// A lit, textured indexed mesh drawn once for each frame of its node list, with that
// frame's world matrix.
class TexturedMesh : public DS_IndexedMesh<DX_V::PNT> {
 public:
  ComRef<IDirect3DTexture9> texture;
  bool twoSided = false;
  std::vector<DS_Frame*> nodes;  // not owned
};

// A position-texture grid that prepares its texture for a draw.
class PreparedMesh : public GridMesh {
 public:
  virtual void Prepare(int argument) = 0;
  virtual IDirect3DTexture9* Texture() const = 0;
};

// What the sprite-array draw reads of a sprite object and its persistent owner.
class SpriteArrayDrawable {
 public:
  struct Range {
    D3DPRIMITIVETYPE type;
    UINT vertexCount;
  };

  virtual ~SpriteArrayDrawable() = default;
  virtual const DS_IndexedMesh<DX_V::PCT>& SpriteMesh() const = 0;
  // The frame textures and the current frame's index.
  virtual const std::vector<ComRef<IDirect3DTexture9>>& FrameTextures() const = 0;
  virtual UINT FrameIndex() const = 0;
  // The second part, drawn from the texture's colour alone.
  virtual Range SecondPart() const = 0;
  virtual bool HasTexture() const = 0;
  // The owner's particle count (two triangles each) and blend mode.
  virtual UINT ParticleCount() const = 0;
  virtual int BlendMode() const = 0;
};

class ImageQuad;

// The drawing interface a slide renderer offers to the run-time objects it draws: views
// pushed onto off-screen targets, effect-driven and fixed-function mesh draws, and the
// capture passes that let an object read the scene drawn behind it.
class DS_ABRender {
 public:
  virtual ~DS_ABRender() = default;

  // Draws into a width x height target with `mode` until the matching pop.
  virtual void PushViewState(UINT width, UINT height, int mode) = 0;
  virtual void PopViewState() = 0;
  virtual void DrawIndexedPT(const GridMesh& mesh, ID3DXEffect* effect) = 0;
  virtual void DrawPrimitivesPT(const VertexMesh& mesh, ID3DXEffect* effect) = 0;
  // Triangles [startIndex / 3, + triangles) of the mesh; fixed-function alpha blending
  // without an effect.
  virtual void DrawIndexedPCTRange(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect,
                                   UINT startIndex, UINT triangles) = 0;
  virtual void DrawIndexedPCT(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect) = 0;
  virtual void DrawSpriteMesh(const TexturedMesh& mesh) = 0;
  virtual void DrawObject(const SpriteArrayDrawable& object) = 0;
  virtual void DrawFrameTree(const TexturedMesh& mesh) = 0;
  virtual void DrawMesh(PreparedMesh& mesh, int argument) = 0;
  // One capture pass consumed of `counter`: see the slide renderer. An object takes every
  // pass it announced, also when it then draws nothing.
  virtual void PassControl(int& counter, bool moreFollow) = 0;
  virtual void DrawIndexedPCTBlended(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect,
                                     D3DXHANDLE technique, UINT triangles) = 0;
  virtual void DrawPrimitivesPTAgain(const VertexMesh& mesh, ID3DXEffect* effect) = 0;
  // Whether GetTargetTexture can serve as the background an effect composes with.
  virtual bool ProvidesBackground() const = 0;
  // The picture of the scene behind the object being drawn.
  virtual IDirect3DTexture9* GetTargetTexture() = 0;
  // The quad that covers the whole target, for full-target effect passes.
  virtual ImageQuad& GetImageQuad() = 0;
  // Draws `texture`, a picture of the whole scene, over the target without blending.
  virtual void DrawTextureQuad(IDirect3DTexture9* texture) = 0;
  virtual UINT GetWidth() const = 0;
  virtual UINT GetHeight() const = 0;
};
