#pragma once
#include <d3d9.h>

#include "player/render/com_ref.h"

// Two render-target textures drawn into in turn, and a spare that can stand in for either:
// the capture pair of the slide renderer and the document's texture copies.
//
// All three live in the default pool, so the owner releases them when the device is lost
// and creates them again after the reset.
class PingPongTarget {
 public:
  // Fails on a zero size or when a texture cannot be made. The size actually made is read
  // back from the current texture.
  bool Create(UINT width, UINT height);
  // Create, then the current texture receives level 0 of `source` (triangle filter).
  bool CreateFrom(IDirect3DTexture9* source, UINT width, UINT height);

  // Makes texture `n` current and binds its level 0 as render target 0.
  void Select(int n);
  // With `clear`: the current texture is exchanged for the spare, which becomes current,
  // is bound and cleared to transparent black. Without: the other texture is exchanged
  // for the spare. Returns the other texture, the one not current. Both do nothing on a
  // pair without textures (never made, or released).
  IDirect3DTexture9* Swap(bool clear);

  // Draws into `texture` with no depth-stencil surface until EndTarget, which puts the
  // device's render target and depth-stencil surface back.
  void BeginTarget(IDirect3DTexture9* texture);
  void EndTarget();

  void Release();

  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  int Index() const { return index_; }
  IDirect3DTexture9* Current() const { return current_.Get(); }
  IDirect3DTexture9* Texture(int n) const { return textures_[n].Get(); }
  IDirect3DTexture9* Spare() const { return spare_.Get(); }

 private:
  UINT width_ = 0;
  UINT height_ = 0;
  ComRef<IDirect3DTexture9> current_;
  ComRef<IDirect3DTexture9> textures_[2];
  ComRef<IDirect3DTexture9> spare_;
  ComRef<IDirect3DSurface9> savedTarget_;
  ComRef<IDirect3DSurface9> savedDepth_;
  int index_ = 0;
};
